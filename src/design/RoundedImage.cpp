/*
 * The work has two stages, each with its own stored image. Loading turns the source into
 * m_picture; painting places and rounds that into m_cache at the screen's pixel size and reuses it
 * while the frame size stays the same. A new source or requested size loads again, whereas a new
 * radius, fill mode or item size only empties the cache. Until the item is complete, reload does
 * nothing, so componentComplete does the first load.
 */
#include "design/RoundedImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>

#include <cmath>

namespace tavik::design {

using namespace Qt::StringLiterals;

RoundedImage::RoundedImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    const auto resized = [this] {
        // An emptied cache measures 0 by 0, which differs from the frame of a visible item, so the
        // next paint rebuilds it.
        m_cache = {};
        update();
    };
    connect(this, &QQuickItem::widthChanged, this, resized);
    connect(this, &QQuickItem::heightChanged, this, resized);
}

void RoundedImage::setSource(const QUrl& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Loading comes before the signal, so that on a complete item a handler of sourceChanged
    // already reads the new pictureSize.
    reload();
    Q_EMIT sourceChanged();
}

void RoundedImage::setSourceSize(const QSizeF& size)
{
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    reload();
    Q_EMIT sourceChanged();
}

void RoundedImage::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    m_cache = {};
    update();
    Q_EMIT radiusChanged();
}

void RoundedImage::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    m_cache = {};
    update();
    Q_EMIT fillModeChanged();
}

void RoundedImage::componentComplete()
{
    // The base class marks the item as complete, which reload tests; in the other order the first
    // load would be skipped.
    QQuickPaintedItem::componentComplete();
    reload();
}

void RoundedImage::reload()
{
    // The providers belong to the engine, which is known once the item is complete.
    if (!isComponentComplete())
        return;
    const QSize before = m_picture.size();
    m_picture = load(m_source, m_sourceSize.toSize(), qmlEngine(this));
    m_cache = {};
    setImplicitSize(m_picture.width(), m_picture.height());
    update();
    // A picture that loads is announced even at an unchanged size, since its content may differ.
    // The signal is left out only when there was no picture before and there is none now.
    if (m_picture.size() != before || !m_picture.isNull())
        Q_EMIT pictureChanged();
}

QImage RoundedImage::load(const QUrl& source, const QSize& requestedSize, QQmlEngine* engine)
{
    if (source.isEmpty())
        return {};
    if (source.scheme() == "image"_L1) {
        if (!engine)
            return {};
        auto* provider = dynamic_cast<QQuickImageProvider*>(engine->imageProvider(source.host()));
        if (!provider)
            return {};
        // The id is what follows the provider's name, its query included, as Image hands it over.
        const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        QSize size;
        switch (provider->imageType()) {
        case QQmlImageProviderBase::Image:
            return provider->requestImage(id, &size, requestedSize);
        case QQmlImageProviderBase::Pixmap:
            return provider->requestPixmap(id, &size, requestedSize).toImage();
        // Providers of other kinds, such as those that deliver textures or asynchronous responses,
        // give an empty picture.
        default:
            return {};
        }
    }
    QString file;
    if (source.scheme() == "qrc"_L1)
        file = u':' + source.path();
    else if (source.isLocalFile())
        file = source.toLocalFile();
    else
        return {};
    QImage picture(file);
    // The picture is brought to exactly the requested size, even if that distorts it: 400 by 200
    // asked for at 100 by 100 comes out square. If either side is zero or negative, the picture
    // keeps its own size.
    if (!picture.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        picture = picture.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QImage RoundedImage::rounded(const QImage& picture, QSize frame, double radius, FillMode mode)
{
    QImage result(frame, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    // A missing picture still gives a transparent image of the frame's size, so paint can cache it
    // instead of coming back here each time.
    if (picture.isNull() || frame.isEmpty())
        return result;
    QSizeF drawn = frame;
    if (mode == FillMode::PreserveAspectFit)
        drawn = QSizeF(picture.size()).scaled(frame, Qt::KeepAspectRatio);
    else if (mode == FillMode::PreserveAspectCrop)
        drawn = QSizeF(picture.size()).scaled(frame, Qt::KeepAspectRatioByExpanding);
    // The picture is centred in the frame. With 200 by 100 in a frame of 100 by 100, fit draws 100
    // by 50 starting at y = 25, and crop draws 200 by 100 starting at x = -50, its sides cut off.
    const QRectF target(QPointF((frame.width() - drawn.width()) / 2, (frame.height() - drawn.height()) / 2), drawn);
    // This image is as large as the frame, so that as a brush it lines up with the origin and does
    // not repeat inside the shape.
    QImage placed(frame, QImage::Format_ARGB32_Premultiplied);
    placed.fill(Qt::transparent);
    {
        QPainter painter(&placed);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }
    // Filling the rounded shape with the placed picture smooths its edges, which a clip path would not.
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(placed);
    // Corners stop at half the shorter side: a frame of 80 by 40 allows at most 20.
    const double corner = std::min({radius, frame.width() / 2.0, frame.height() / 2.0});
    painter.drawRoundedRect(QRectF(QPointF(0, 0), frame), corner, corner);
    return result;
}

void RoundedImage::paint(QPainter* painter)
{
    // Drawn at the screen's pixels, so that a picture on a dense screen stays sharp.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize frame(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // Only the size is compared, which also catches a change of pixel ratio that alters it.
    // Whatever else shapes the result must empty the cache itself, as the setters and reload do.
    if (m_cache.size() != frame)
        m_cache = rounded(m_picture, frame, m_radius * ratio, m_fillMode);
    painter->drawImage(boundingRect(), m_cache);
}

} // namespace tavik::design
