/*
 * Keeps the item's implicit size in step with its text and font, and paints the line with a
 * gradient pen. Text and font changes go through measure, which also asks for a repaint, while
 * colours don't affect the size and only repaint.
 */
#include "design/GradientText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace tavik::design {

GradientText::GradientText(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    measure();
}

void GradientText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    measure();
    Q_EMIT textChanged();
}

void GradientText::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    measure();
    Q_EMIT fontChanged();
}

void GradientText::setColors(const QList<QColor>& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    update();
    Q_EMIT colorsChanged();
}

void GradientText::measure()
{
    const QFontMetricsF metrics(m_font);
    // Rounded up so that a fractional advance isn't cut off at the edge. Empty text still gets the
    // height of one line.
    setImplicitSize(std::ceil(metrics.horizontalAdvance(m_text)), std::ceil(metrics.height()));
    // Needed even if the size comes out the same, as it can for another text of equal width.
    update();
}

void GradientText::paint(QPainter* painter)
{
    if (m_colors.isEmpty())
        return;
    // The gradient spans the whole item, not just the glyphs, so an item wider than its text shows
    // only part of the colour range on it.
    const QRectF area = boundingRect();
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    const qsizetype last = m_colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 0 : double(i) / double(last), m_colors.at(i));
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(m_font);
    painter->setPen(QPen(QBrush(gradient), 1));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

} // namespace tavik::design
