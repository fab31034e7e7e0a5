/*
 * The gradient is built afresh from the properties on each paint, and a change of a property only
 * asks for a repaint.
 */
#include "design/RadialGlow.h"

#include <QPainter>
#include <QRadialGradient>

namespace tavik::design {

RadialGlow::RadialGlow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &RadialGlow::changed, this, [this] { update(); });
}

void RadialGlow::paint(QPainter* painter)
{
    // This also keeps the division below valid: radii of 20 and 80 put the inner stop at 0.25.
    if (m_endRadius <= 0)
        return;
    const QPointF center(m_center.x() * width(), m_center.y() * height());
    QRadialGradient gradient(center, m_endRadius);
    QColor clear = m_color;
    clear.setAlpha(0);
    gradient.setColorAt(0, m_color);
    gradient.setColorAt(std::clamp(m_startRadius / m_endRadius, 0.0, 1.0), m_color);
    gradient.setColorAt(1, clear);
    painter->fillRect(boundingRect(), gradient);
}

} // namespace tavik::design
