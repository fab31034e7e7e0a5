#include "screens/support/ImageCoding.h"

#include "screens/support/OffThread.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>

#include <array>
#include <cmath>

namespace tavik {

namespace {

// What a reader may allocate for a scaled read: the bounded picture even at 16 bits a channel, with room to spare.
constexpr int scaledReadLimitMiB = 64;
// What a whole decode of the largest picture takes at 8 bits a channel.
constexpr int wholeReadLimitMiB = int(qint64(maxImageSide) * maxImageSide * 4 / (qint64(1024) * 1024));

// Only one picture at a time is decoded whole above the bound, so that several workers cannot add up to gigabytes.
QMutex& wholeReads()
{
    static QMutex mutex;
    return mutex;
}

// The size within the bound, with the aspect kept.
QSize bounded(const QSize& size)
{
    if (std::max(size.width(), size.height()) <= maxDecodedSide)
        return size;
    return size.scaled(maxDecodedSide, maxDecodedSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

std::optional<QImage> decodeImage(const QByteArray& bytes)
{
    expectWorkerThread();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxImageSide || size.height() > maxImageSide))
        return std::nullopt;
    QImage image;
    // A reader that cannot tell the size before decoding gets only the small allocation.
    if (!size.isValid() || bounded(size) == size) {
        reader.setAllocationLimit(scaledReadLimitMiB);
        image = reader.read();
    } else if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setAllocationLimit(scaledReadLimitMiB);
        reader.setScaledSize(bounded(size));
        image = reader.read();
    } else {
        const QMutexLocker one(&wholeReads());
        reader.setAllocationLimit(wholeReadLimitMiB);
        image = reader.read();
    }
    if (image.isNull() || image.width() > maxImageSide || image.height() > maxImageSide)
        return std::nullopt;
    if (bounded(image.size()) != image.size())
        image = image.scaled(bounded(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
