/*
 * Draws a symbol's shape once, keeps it, and lays the radial light over a copy at each paint.
 * Property changes arrive through one signal that schedules a repaint; a new name or item size
 * also drops the kept shape. The shape is held in device pixels, so picture compares its size
 * before reusing it.
 */
#include "design/LitSymbol.h"

#include "design/DesignImages.h"
#include "design/Symbols.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>

#include <cmath>

namespace tavik::design {

QImage symbolShape(const QString& name, QSize size, double margin)
{
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    const std::optional<QString> file = symbolFile(name);
    // A 64 by 64 size with margin 4 leaves 56 by 56 for the picture; margins that use up a side
    // leave the shape blank.
    const QSize inner(int(std::lround(size.width() - 2 * margin)), int(std::lround(size.height() - 2 * margin)));
    if (!file || inner.isEmpty())
        return shape;
    QPainter painter(&shape);
    painter.drawImage(QPointF(margin, margin), paintedSymbol(*file, inner, Qt::black, std::nullopt));
    return shape;
}

LitSymbol::LitSymbol(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &LitSymbol::changed, this, [this] { update(); });
    const auto resized = [this] {
        m_shape = {};
        update();
    };
    connect(this, &QQuickItem::widthChanged, this, resized);
    connect(this, &QQuickItem::heightChanged, this, resized);
}

void LitSymbol::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // The size check in picture can't notice a new name, so the old shape must go before the
    // repaint is scheduled.
    m_shape = {};
    Q_EMIT changed();
}

QImage LitSymbol::picture(QSize size)
{
    // This also catches a changed pixel ratio, which alters the size without a width or height
    // signal.
    if (m_shape.size() != size)
        m_shape = symbolShape(m_name, size);
    // The copy shares its pixels until the painter writes to it, so m_shape stays an unlit mask
    // for the next colours.
    QImage lit = m_shape;
    if (lit.isNull())
        return lit;
    QPainter painter(&lit);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    const double width = size.width();
    QRadialGradient gradient(m_lightCenter * width, m_lightRadius * width);
    gradient.setColorAt(0, m_coreColor);
    gradient.setColorAt(1, m_color);
    painter.fillRect(lit.rect(), gradient);
    return lit;
}

void LitSymbol::paint(QPainter* painter)
{
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up to whole device pixels: 20.5 units at ratio 1.5 make 30.75, so 31. Drawing into
    // the bounding rectangle scales the image back to item units.
    const QSize size(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (size.isEmpty())
        return;
    painter->drawImage(boundingRect(), picture(size));
}

} // namespace tavik::design
