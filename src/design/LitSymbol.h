// A symbol or one of the product's pictures filled with a radial light, from the core colour at its centre to the
// colour at its radius. Its colours may change on every frame: the shape is drawn once a size, only the light is
// painted anew, so that a colour crossing over costs a fill and not a picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik::design {

class LitSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(QColor coreColor MEMBER m_coreColor NOTIFY changed)
    // In fractions of the item's width.
    Q_PROPERTY(QPointF lightCenter MEMBER m_lightCenter NOTIFY changed)
    Q_PROPERTY(double lightRadius MEMBER m_lightRadius NOTIFY changed)

public:
    explicit LitSymbol(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);

    void paint(QPainter* painter) override;
    // The picture as paint draws it, at size pixels.
    QImage picture(QSize size);

Q_SIGNALS:
    void changed();

private:
    QString m_name;
    QColor m_color = Qt::black;
    QColor m_coreColor = Qt::black;
    QPointF m_lightCenter {0.5, 0.5};
    double m_lightRadius = 0.5;
    QImage m_shape;
};

// The shape of a symbol or picture as opaque black wherever it is drawn, fitted into size, centred, inset by margin
// on each side; transparent where the name is unknown.
QImage symbolShape(const QString& name, QSize size, double margin = 0);

} // namespace tavik::design
