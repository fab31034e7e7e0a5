// A picture drawn through a rounded rectangle with smooth edges, the item's own frame, so that flags and thumbnails
// keep their corners under every renderer (an item's clip is square, and the effects that round it draw nothing in
// software). The picture comes from an image provider ("image://ID/…"), a resource or a local file; anything else,
// a remote address above all, is never fetched.
#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace tavik::design {

class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // What the provider is asked for; empty asks for the picture's own size.
    Q_PROPERTY(QSizeF sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    // The size of the picture as loaded, zero when there is none.
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY pictureChanged)

public:
    enum class FillMode { Stretch, PreserveAspectFit, PreserveAspectCrop };
    Q_ENUM(FillMode)

    explicit RoundedImage(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QSizeF sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSizeF& size);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    QSize pictureSize() const { return m_picture.size(); }

    void paint(QPainter* painter) override;

    // The picture that source names, through the engine's providers where it names one.
    static QImage load(const QUrl& source, const QSize& requestedSize, QQmlEngine* engine);
    // The picture placed in a frame by the fill mode and cut to the frame's rounded rectangle.
    static QImage rounded(const QImage& picture, QSize frame, double radius, FillMode mode);

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();
    void fillModeChanged();
    void pictureChanged();

protected:
    void componentComplete() override;

private:
    void reload();

    QUrl m_source;
    QSizeF m_sourceSize;
    double m_radius = 0;
    FillMode m_fillMode = FillMode::Stretch;
    QImage m_picture;
    QImage m_cache;
};

} // namespace tavik::design
