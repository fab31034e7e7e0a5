// The glow of a symbol or picture: a shadow of its shape, blurred in software so that it shows under every renderer,
// in one colour. The item is larger than the shape by margin on each side, so that the blur has room. The blur is
// made once a shape and size; a change of colour only tints it again.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik::design {

class SymbolGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    // The blur radius as designers give it: about twice the deviation of the blur.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit SymbolGlow(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double margin() const { return m_margin; }
    void setMargin(double margin);

    void paint(QPainter* painter) override;
    // The glow as paint draws it, at size pixels, with this many pixels to the item's point.
    QImage picture(QSize size, double ratio = 1);

Q_SIGNALS:
    void changed();
    void radiusChanged();
    void marginChanged();

private:
    void reshape();

    QString m_name;
    QColor m_color = Qt::black;
    double m_radius = 8;
    double m_margin = 0;
    QImage m_blurred;
};

} // namespace tavik::design
