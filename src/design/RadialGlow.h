// A radial gradient from a colour to clear: the colour up to the start radius, fading out by the end radius.
// Painted, so that it shows under every renderer.
#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik::design {

class RadialGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    // In fractions of the item's width and height.
    Q_PROPERTY(QPointF center MEMBER m_center NOTIFY changed)
    Q_PROPERTY(double startRadius MEMBER m_startRadius NOTIFY changed)
    Q_PROPERTY(double endRadius MEMBER m_endRadius NOTIFY changed)

public:
    explicit RadialGlow(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor m_color;
    QPointF m_center {0.5, 0};
    double m_startRadius = 0;
    double m_endRadius = 1;
};

} // namespace tavik::design
