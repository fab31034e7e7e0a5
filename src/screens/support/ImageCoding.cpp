#include "screens/support/ImageCoding.h"

#include "screens/support/OffThread.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <array>
#include <cmath>

namespace tavik {

std::optional<QImage> decodeImage(const QByteArray& bytes)
{
    expectWorkerThread();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(int(maxDecodedImageBytes / (qint64(1024) * 1024)));
    const QSize size = reader.size();
    // A reader that cannot tell the size before decoding still has the allocation limit to stop it.
    if (size.isValid() && (size.width() > maxImageSide || size.height() > maxImageSide))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() > maxImageSide || image.height() > maxImageSide)
        return std::nullopt;
    return image;
}

std::optional<QByteArray> downscaledJPEG(const QImage& image, qint64 maxBytes)
{
    expectWorkerThread();
    struct Step {
        int longestSide;
        double quality;
    };
    static constexpr std::array steps {
        Step {1600, 0.8}, Step {1600, 0.65}, Step {1280, 0.65}, Step {1024, 0.6}, Step {800, 0.55}};
    const int longest = std::max(image.width(), image.height());
    if (image.isNull() || longest <= 0)
        return std::nullopt;
    std::optional<QByteArray> last;
    for (const Step& step : steps) {
        const double factor = std::min(1.0, double(step.longestSide) / longest);
        const QSize size(int(std::lround(image.width() * factor)), int(std::lround(image.height() * factor)));
        QImage canvas(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(canvas.rect(), image);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(int(std::lround(step.quality * 100)));
        if (!writer.write(canvas))
            continue;
        last = jpeg;
        if (jpeg.size() <= maxBytes)
            return jpeg;
    }
    return last;
}

} // namespace tavik
