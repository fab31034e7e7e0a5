// The image providers behind the design's pictures. They paint in software, so symbols, artwork and flags look the
// same under every scene-graph renderer, the software one of headless runs included.
//
//   image://tavik-symbol/NAME?color=AARRGGBB                     a symbol or one of the product's pictures, in one
//   colour image://tavik-symbol/NAME?color=…&core=AARRGGBB&cx=…&cy=…&r=…  the same, lit by a radial gradient from core
//   at
//                                                                 (cx, cy) to color at radius r, all in fractions of
//                                                                 the width
//   image://tavik-symbol/NAME?stops=AARRGGBB,…                   the same, painted with a diagonal gradient from the
//                                                                 top-leading corner to the bottom-trailing one, its
//                                                                 stops spread evenly (as GradientText paints)
//   image://tavik-flag/CODE                                      a flag fitted into the requested frame, centred;
//                                                                 TavikFlag rounds its corners
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

namespace tavik::design {

inline const QString symbolProviderId = QStringLiteral("tavik-symbol");
inline const QString flagProviderId = QStringLiteral("tavik-flag");

struct RadialLight {
    QColor core;
    QPointF center;
    double radius = 0;
};

QString symbolUrl(const QString& name, const QColor& color, const std::optional<RadialLight>& light = std::nullopt);
QString gradientSymbolUrl(const QString& name, const QList<QColor>& stops);
QString flagUrl(const QString& countryCode);

// A picture drawn from an SVG file into size, aspect kept, centred, and filled with the paint wherever it is opaque.
QImage paintedSymbol(const QString& file, QSize size, const QColor& color, const std::optional<RadialLight>& light);
// The same picture filled with a diagonal gradient of evenly spread stops.
QImage paintedGradientSymbol(const QString& file, QSize size, const QList<QColor>& stops);

class SymbolImageProvider final : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class FlagImageProvider final : public QQuickImageProvider {
public:
    FlagImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tavik::design
