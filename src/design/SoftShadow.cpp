/*
 * A shadow starts as a black rounded rectangle, has its alpha blurred, and is tinted last, because
 * the blur writes black. The blur runs along the rows and then along the columns, with three
 * running averages each time, so its cost per value does not grow with the radius. SoftShadow
 * keeps the finished image until a property or its size changes. blurShape gives the same blur to
 * other code that brings its own shape.
 */
#include "design/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavik::design {

namespace {

// One running-sum pass over a line of alpha values with the given half width.
void boxPass(std::vector<int>& line, std::vector<int>& scratch, int half)
{
    const int count = int(line.size());
    if (half <= 0 || count == 0)
        return;
    const int width = 2 * half + 1;
    int sum = 0;
    // Positions beyond either end repeat the end value, so the window holds the same number of
    // values everywhere.
    for (int i = -half; i <= half; ++i)
        sum += line[std::size_t(std::clamp(i, 0, count - 1))];
    for (int i = 0; i < count; ++i) {
        scratch[std::size_t(i)] = sum / width;
        // The window moves on by one: the value entering on the right is added and the one leaving
        // on the left taken off, clamped as in the first sum so that the total stays exact.
        sum += line[std::size_t(std::min(i + half + 1, count - 1))] - line[std::size_t(std::max(i - half, 0))];
    }
    // The swap needs scratch to be as long as line; the old values it then holds are overwritten
    // by the next pass.
    line.swap(scratch);
}

// Blurs count lines of length values each, stride apart, step apart within a line. A line equal to the one before
// it comes out equal too, so it takes the earlier result: a rounded shape has few lines that differ, and the blur
// of a panel costs a fraction of blurring every line.
void blurLines(std::vector<int>& alpha, int count, int length, std::ptrdiff_t stride, std::ptrdiff_t step, int half)
{
    const auto size = static_cast<std::size_t>(length);
    std::vector<int> line(size);
    std::vector<int> before;
    std::vector<int> blurred;
    std::vector<int> scratch(size);
    for (int index = 0; index < count; ++index) {
        int* values = alpha.data() + std::ptrdiff_t(index) * stride;
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = values[std::ptrdiff_t(i) * step];
        if (line != before) {
            // The unblurred line is kept for the comparison, since the next line is also read
            // unblurred. Being empty at first, it differs from the first line and forces a blur.
            before = line;
            blurred = line;
            for (int pass = 0; pass < 3; ++pass)
                boxPass(blurred, scratch, half);
        }
        for (int i = 0; i < length; ++i)
            values[std::ptrdiff_t(i) * step] = blurred[std::size_t(i)];
    }
}

void blurAlpha(QImage& image, int half)
{
    const int width = image.width();
    const int height = image.height();
    // With no half width the image is left as it is, so its pixels keep their colours instead of
    // turning black.
    if (half <= 0)
        return;
    std::vector<int> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)] = qAlpha(row[x]);
    }
    blurLines(alpha, height, width, width, 1, half);
    // Columns start one value apart and step a whole row at a time: in an image 100 wide, column 3
    // reads indices 3, 103, 203 and so on. This pass works on the result of the rows.
    blurLines(alpha, width, height, 1, width, half);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    }
}

// Setting half the radius, squared, equal to that variance gives w = sqrt(radius² + 1), and the
// half width is (w - 1) / 2. A radius of 8 gives 3.53, rounded to 4, so the window is 9 wide.
// Radii below about 1.73 round to 0 and do not blur.
int halfWidth(double blurRadius)
{
    // Three box passes of width w have the variance (w² - 1) / 4; the radius is twice the deviation.
    return int(std::lround((std::sqrt(blurRadius * blurRadius + 1) - 1) / 2));
}

} // namespace

void blurShape(QImage& image, double blurRadius)
{
    blurAlpha(image, halfWidth(blurRadius));
}

QImage blurredShape(QSize size, QRectF shape, double cornerRadius, double blurRadius, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size.isEmpty())
        return image;
    {
        // The block ends this painter before the blur writes to the pixels and a second painter
        // opens on the same image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    }
    blurShape(image, blurRadius);
    QPainter painter(&image);
    // SourceIn keeps the blurred alpha as a mask and multiplies it with the colour's own: a colour
    // at 0.5 over a pixel at 0.4 ends at 0.2.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

SoftShadow::SoftShadow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, &SoftShadow::invalidate);
    connect(this, &QQuickItem::heightChanged, this, &SoftShadow::invalidate);
}

void SoftShadow::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    invalidate();
}

void SoftShadow::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    invalidate();
}

void SoftShadow::setCornerRadius(double radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    invalidate();
}

void SoftShadow::setOffsetY(double offset)
{
    if (qFuzzyCompare(offset, m_offsetY))
        return;
    m_offsetY = offset;
    invalidate();
}

void SoftShadow::setMargin(double margin)
{
    if (qFuzzyCompare(margin, m_margin))
        return;
    m_margin = margin;
    invalidate();
}

void SoftShadow::invalidate()
{
    // paint compares only the size, so a change of colour, radius, corner, offset or margin would
    // not show if the old image stayed.
    m_cache = {};
    update();
    Q_EMIT changed();
}

void SoftShadow::paint(QPainter* painter)
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (m_cache.size() != size) {
        // An item of 120 by 80 with a margin of 10 holds a shape of 100 by 60. The offset then
        // moves it within the same image, using up margin on one side; what reaches past the edge
        // is cut off.
        const QRectF shape = QRectF(QPointF(0, 0), size).adjusted(m_margin, m_margin, -m_margin, -m_margin);
        m_cache = blurredShape(size, shape.translated(0, m_offsetY), m_cornerRadius, m_radius, m_color);
    }
    painter->drawImage(QPointF(0, 0), m_cache);
}

} // namespace tavik::design
