/*
 * The blurred symbol is stored as a black shape and a copy of it is tinted on each paint, so a new
 * colour needs no new blur. Name, radius, margin and item size do alter the shape, and their
 * changes go through reshape, which drops it.
 */
#include "design/SymbolGlow.h"

#include "design/LitSymbol.h"
#include "design/SoftShadow.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace tavik::design {

SymbolGlow::SymbolGlow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &SymbolGlow::changed, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, &SymbolGlow::reshape);
    connect(this, &QQuickItem::heightChanged, this, &SymbolGlow::reshape);
}

void SymbolGlow::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    reshape();
    Q_EMIT changed();
}

void SymbolGlow::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    reshape();
    Q_EMIT radiusChanged();
}

void SymbolGlow::setMargin(double margin)
{
    if (qFuzzyCompare(margin, m_margin))
        return;
    m_margin = margin;
    reshape();
    Q_EMIT marginChanged();
}

void SymbolGlow::reshape()
{
    m_blurred = {};
    update();
}

QImage SymbolGlow::picture(QSize size, double ratio)
{
    // The size is in screen pixels, so margin and radius are scaled by the same ratio to keep
    // their proportion to the symbol.
    if (m_blurred.size() != size) {
        m_blurred = symbolShape(m_name, size, m_margin * ratio);
        blurShape(m_blurred, m_radius * ratio);
    }
    // The copy shares its pixels until the painter writes to it, then gets its own, so m_blurred
    // stays untinted.
    QImage tinted = m_blurred;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), m_color);
    return tinted;
}

void SymbolGlow::paint(QPainter* painter)
{
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // Leaving here also spares the blur while the glow is fully clear.
    if (size.isEmpty() || m_color.alpha() == 0)
        return;
    painter->drawImage(boundingRect(), picture(size, ratio));
}

} // namespace tavik::design
