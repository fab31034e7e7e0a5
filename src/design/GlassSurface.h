// The drawn glass of a floating control, in a rounded shape: the base, the tint over it, and a rim that is brighter
// at the top. The shadow under it is a SoftShadow.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik::design {

class GlassSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor base MEMBER m_base NOTIFY changed)
    Q_PROPERTY(QColor tint MEMBER m_tint NOTIFY changed)
    Q_PROPERTY(QColor rimTop MEMBER m_rimTop NOTIFY changed)
    Q_PROPERTY(QColor rimBottom MEMBER m_rimBottom NOTIFY changed)
    Q_PROPERTY(double rimWidth MEMBER m_rimWidth NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY changed)

public:
    explicit GlassSurface(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor m_base;
    QColor m_tint;
    QColor m_rimTop;
    QColor m_rimBottom;
    double m_rimWidth = 0.75;
    double m_cornerRadius = 0;
};

} // namespace tavik::design
