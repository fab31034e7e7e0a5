/*
 * Compares blurredShape with a slow, direct blur of the same antialiased rounded rectangle. The
 * test draws the shape, works out the box size from the blur and requires the two results to be
 * equal in every pixel. That exactness makes the rounding of the passes part of what is checked,
 * so a change to it in one place must be matched in the other.
 */
#include "design/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace tavik::design {
namespace {

// The blur the shadow promises, pixel by pixel: three box passes across, then three down, edges repeated.
QImage plainBlur(const QImage& shape, int half)
{
    const int width = shape.width();
    const int height = shape.height();
    std::vector<int> alpha(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y * width + x)] = qAlpha(shape.pixel(x, y));
    const auto pass = [&](bool across) {
        // Each pass reads the values of the pass before, so the sums go to a separate buffer.
        std::vector<int> out(alpha.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int sum = 0;
                for (int d = -half; d <= half; ++d) {
                    const int sx = across ? std::clamp(x + d, 0, width - 1) : x;
                    const int sy = across ? y : std::clamp(y + d, 0, height - 1);
                    sum += alpha[std::size_t(sy * width + sx)];
                }
                // Integer division drops the fraction in each pass; rounding once at the end could
                // give other values.
                out[std::size_t(y * width + x)] = sum / (2 * half + 1);
            }
        }
        alpha = out;
    };
    for (const bool across : {true, true, true, false, false, false})
        pass(across);
    QImage blurred(shape.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            blurred.setPixel(x, y, qRgba(0, 0, 0, alpha[std::size_t(y * width + x)]));
    return blurred;
}

TEST(SoftShadow, BlursEveryLineAsThePlainBlurDoesHoweverManyLinesRepeat)
{
    struct Case {
        QSize size;
        QRectF shape;
        double corner;
        double blur;
    };
    // A panel whose middle lines repeat, a thin bar, a shape off centre, a circle, and no blur at all.
    for (const Case& each : {Case {{90, 70}, {12, 12, 66, 46}, 10, 8}, Case {{40, 9}, {4, 2, 32, 5}, 2, 3},
             Case {{61, 47}, {3, 20, 40, 25}, 6, 12}, Case {{50, 50}, {10, 10, 30, 30}, 15, 6},
             Case {{20, 20}, {5, 5, 10, 10}, 2, 0}}) {
        QImage shape(each.size, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            // The block ends the painter before the shape is read.
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRoundedRect(each.shape, each.corner, each.corner);
        }
        // Three boxes of width 2 * half + 1 spread like a Gaussian with a standard deviation of
        // half the blur, apart from rounding. A blur of 8 gives 3.53, rounded to 4, so each box is
        // 9 wide.
        const int half = int(std::lround((std::sqrt(each.blur * each.blur + 1) - 1) / 2));
        const QImage expected = half > 0 ? plainBlur(shape, half) : shape;
        EXPECT_EQ(blurredShape(each.size, each.shape, each.corner, each.blur, Qt::black), expected)
            << each.size.width() << "x" << each.size.height() << " blur " << each.blur;
    }
}

} // namespace
} // namespace tavik::design
