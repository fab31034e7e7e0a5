// The soft shadow of a rounded shape, blurred in software so that it shows under every renderer. The item is larger
// than the shape by margin on each side, so that the blur has room; the shape sits inside that margin.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik::design {

class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY changed)
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY changed)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // The blur radius as designers give it: about twice the deviation of the blur.
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double offsetY() const { return m_offsetY; }
    void setOffsetY(double offset);
    double margin() const { return m_margin; }
    void setMargin(double margin);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void invalidate();

    QColor m_color = Qt::black;
    double m_radius = 8;
    double m_cornerRadius = 0;
    double m_offsetY = 0;
    double m_margin = 0;
    QImage m_cache;
};

// The shape's alpha, blurred: three box passes each way come within a few percent of a Gaussian.
QImage blurredShape(QSize size, QRectF shape, double cornerRadius, double blurRadius, const QColor& color);
// Blurs the alpha of any shape the same way in place (an ARGB32 premultiplied image); what comes out is black.
void blurShape(QImage& image, double blurRadius);

} // namespace tavik::design
