#include "design/Glass.h"

namespace tavik::design {

namespace {

QColor white(double alpha)
{
    return atOpacity(Qt::white, alpha);
}

// Without a blur behind it, a material is the surface at the strength that keeps text on the glass readable.
QColor material(GlassStyle::Variant variant, Appearance appearance)
{
    const QColor surface = color(ColorToken::surface, appearance);
    const bool dark = appearance.scheme == Scheme::dark;
    if (variant == GlassStyle::Variant::clear)
        return atOpacity(surface, dark ? 0.40 : 0.45);
    return atOpacity(surface, dark ? 0.78 : 0.80);
}

} // namespace

GlassLook glassLook(const GlassStyle& style, Appearance appearance, bool reduceTransparency)
{
    const bool dark = appearance.scheme == Scheme::dark;
    GlassLook look;
    look.base = reduceTransparency ? color(ColorToken::fill, appearance) : material(style.variant, appearance);
    if (style.tint.isValid())
        look.tint = atOpacity(style.tint, reduceTransparency ? 1 : 0.82);
    look.rimTop = white(dark ? 0.22 : 0.70);
    look.rimBottom = white(dark ? 0.04 : 0.20);
    look.shadow = atOpacity(Qt::black, dark ? 0.45 : 0.12);
    return look;
}

} // namespace tavik::design
