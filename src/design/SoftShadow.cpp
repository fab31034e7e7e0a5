#include "design/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavik::design {

namespace {

// One running-sum pass over a line of alpha values with the given half width.
void boxPass(std::vector<int>& line, std::vector<int>& scratch, int half)
{
    const int count = int(line.size());
    if (half <= 0 || count == 0)
        return;
    const int width = 2 * half + 1;
    int sum = 0;
    for (int i = -half; i <= half; ++i)
        sum += line[std::size_t(std::clamp(i, 0, count - 1))];
    for (int i = 0; i < count; ++i) {
        scratch[std::size_t(i)] = sum / width;
        sum += line[std::size_t(std::min(i + half + 1, count - 1))] - line[std::size_t(std::max(i - half, 0))];
    }
    line.swap(scratch);
}

void blurAlpha(QImage& image, int half)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<int> line;
    std::vector<int> scratch;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        line.assign(std::size_t(width), 0);
        scratch.assign(std::size_t(width), 0);
        for (int x = 0; x < width; ++x)
            line[std::size_t(x)] = qAlpha(row[x]);
        for (int pass = 0; pass < 3; ++pass)
            boxPass(line, scratch, half);
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, line[std::size_t(x)]);
    }
    for (int x = 0; x < width; ++x) {
        line.assign(std::size_t(height), 0);
        scratch.assign(std::size_t(height), 0);
        for (int y = 0; y < height; ++y)
            line[std::size_t(y)] = qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
        for (int pass = 0; pass < 3; ++pass)
            boxPass(line, scratch, half);
        for (int y = 0; y < height; ++y)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(0, 0, 0, line[std::size_t(y)]);
    }
}

} // namespace

QImage blurredShape(QSize size, QRectF shape, double cornerRadius, double blurRadius, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size.isEmpty())
        return image;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    }
    // Three box passes of width w have the variance (w² - 1) / 4; the radius is twice the deviation.
    blurAlpha(image, int(std::lround((std::sqrt(blurRadius * blurRadius + 1) - 1) / 2)));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

SoftShadow::SoftShadow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, &SoftShadow::invalidate);
    connect(this, &QQuickItem::heightChanged, this, &SoftShadow::invalidate);
}

void SoftShadow::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    invalidate();
}

void SoftShadow::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    invalidate();
}

void SoftShadow::setCornerRadius(double radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    invalidate();
}

void SoftShadow::setOffsetY(double offset)
{
    if (qFuzzyCompare(offset, m_offsetY))
        return;
    m_offsetY = offset;
    invalidate();
}

void SoftShadow::setMargin(double margin)
{
    if (qFuzzyCompare(margin, m_margin))
        return;
    m_margin = margin;
    invalidate();
}

void SoftShadow::invalidate()
{
    m_cache = {};
    update();
    Q_EMIT changed();
}

void SoftShadow::paint(QPainter* painter)
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (m_cache.size() != size) {
        const QRectF shape = QRectF(QPointF(0, 0), size).adjusted(m_margin, m_margin, -m_margin, -m_margin);
        m_cache = blurredShape(size, shape.translated(0, m_offsetY), m_cornerRadius, m_radius, m_color);
    }
    painter->drawImage(QPointF(0, 0), m_cache);
}

} // namespace tavik::design
