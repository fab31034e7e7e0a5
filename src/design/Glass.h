// The glass of floating controls. The system glass that this look was drawn for does not exist on the desktop, so
// the layer always draws its own: a translucent base, an optional tint, a light rim and a soft shadow. With reduced
// transparency the base and the tint are opaque.
#pragma once

#include "design/Palette.h"

#include <QColor>

namespace tavik::design {

struct GlassStyle {
    enum class Variant { regular, clear };
    Variant variant = Variant::regular;
    // No tint when invalid.
    QColor tint;
    // Whether the glass answers a press; the drawn glass looks the same either way.
    bool isInteractive = false;

    bool operator==(const GlassStyle&) const = default;
};

struct GlassLook {
    QColor base;
    QColor tint;
    QColor rimTop;
    QColor rimBottom;
    double rimWidth = 0.75;
    QColor shadow;
    double shadowRadius = 16;
    double shadowOffsetY = 6;
};

GlassLook glassLook(const GlassStyle& style, Appearance appearance, bool reduceTransparency);

} // namespace tavik::design
