// One line of text painted with a diagonal gradient, from the top-leading corner to the bottom-trailing one, its stops
// spread evenly. Painted, so that it shows under every renderer.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik::design {

class GradientText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY colorsChanged)

public:
    explicit GradientText(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void colorsChanged();

private:
    void measure();

    QString m_text;
    QFont m_font;
    QList<QColor> m_colors;
};

} // namespace tavik::design
