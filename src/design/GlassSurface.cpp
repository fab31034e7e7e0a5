#include "design/GlassSurface.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavik::design {

GlassSurface::GlassSurface(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &GlassSurface::changed, this, [this] { update(); });
}

void GlassSurface::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The rim is centred on the outline, so the outline sits half a rim inside the item to keep the rim whole.
    const double inset = m_rimWidth / 2;
    const QRectF shape = boundingRect().adjusted(inset, inset, -inset, -inset);
    const double radius = std::min(m_cornerRadius, std::min(shape.width(), shape.height()) / 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_base);
    painter->drawRoundedRect(shape, radius, radius);
    if (m_tint.isValid() && m_tint.alpha() > 0) {
        painter->setBrush(m_tint);
        painter->drawRoundedRect(shape, radius, radius);
    }
    QLinearGradient rim(shape.topLeft(), shape.bottomLeft());
    rim.setColorAt(0, m_rimTop);
    rim.setColorAt(1, m_rimBottom);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(rim), m_rimWidth));
    painter->drawRoundedRect(shape, radius, radius);
}

} // namespace tavik::design
