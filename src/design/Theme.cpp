/*
 * Keeps the appearance and accessibility settings and derives fonts, colour maps and addresses
 * from them. A setter stores a changed value and then emits a signal; the getters compute from the
 * stored state at each read, so a binding that reads again gets the new value. The springs and the
 * ease-in-out curve are built once in the constructor instead. The symbol and flag methods pass
 * their arguments on to helpers and store nothing.
 */
#include "design/Theme.h"

#include "design/DesignImages.h"
#include "design/Flags.h"
#include "design/Glass.h"
#include "design/Motion.h"
#include "design/Typography.h"

namespace tavik::design {

using namespace Qt::StringLiterals;

namespace {

// The keys are the names QML reads, so a renamed key turns into undefined there without a compile
// error. The tint is left out; glass() adds its opacity alone.
QVariantMap glassMap(const GlassLook& look)
{
    return {
        {u"base"_s, look.base},
        {u"rimTop"_s, look.rimTop},
        {u"rimBottom"_s, look.rimBottom},
        {u"rimWidth"_s, look.rimWidth},
        {u"shadow"_s, look.shadow},
        {u"shadowRadius"_s, look.shadowRadius},
        {u"shadowOffsetY"_s, look.shadowOffsetY},
    };
}

} // namespace

// The design:: prefix is needed because Theme has members called spring and easeInOut, which would
// hide the free functions. Registering the font needs a running QGuiApplication, so a Theme cannot
// be made before it.
Theme::Theme(QObject* parent)
    : QObject(parent)
    , m_brandFamily(registerBrandFont())
    , m_spring(design::spring(0.35, 0.85))
    , m_springGentle(design::spring(0.45, 0.78))
    , m_composerSpring(design::spring(0.45, 0.78))
    , m_rootSpring(design::spring(0.45, 0.82))
    , m_easeInOut(design::easeInOut(0.5))
{
}

// An unchanged value returns early, which spares the bindings a new evaluation. The value is
// stored before the signal because directly connected receivers read the getters while it is being
// emitted.
void Theme::setDark(bool dark)
{
    const Scheme scheme = dark ? Scheme::dark : Scheme::light;
    if (scheme == m_appearance.scheme)
        return;
    m_appearance.scheme = scheme;
    Q_EMIT appearanceChanged();
}

void Theme::setHighContrast(bool highContrast)
{
    if (highContrast == m_appearance.highContrast)
        return;
    m_appearance.highContrast = highContrast;
    Q_EMIT appearanceChanged();
}

// The flag is not part of m_appearance, but glass() depends on it, so it shares the appearance
// signal.
void Theme::setReduceTransparency(bool reduce)
{
    if (reduce == m_reduceTransparency)
        return;
    m_reduceTransparency = reduce;
    Q_EMIT appearanceChanged();
}

// Has a signal of its own because no colour, glass or font getter here reads the flag.
void Theme::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
}

// The comparison is relative, to about one part in 10^12, so rounding noise in the scale does not
// rebuild the fonts.
void Theme::setTextScale(double scale)
{
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    Q_EMIT textScaleChanged();
}

// Builds the whole nested map at each read, the outer key a tone and the inner key a use. The keys
// are the enums' raw values, so renaming one changes what QML has to ask for.
QVariantMap Theme::tones() const
{
    QVariantMap result;
    for (Tone tone : allCases<Tone>()) {
        QVariantMap uses;
        for (ToneUse use : allCases<ToneUse>())
            uses.insert(rawValue(use), toneColor(tone, use, m_appearance));
        result.insert(rawValue(tone), uses);
    }
    return result;
}

QVariantMap Theme::glass() const
{
    // A tint's strength does not depend on its colour; any colour tells it.
    const GlassLook regular = glassLook({GlassStyle::Variant::regular, Qt::white}, m_appearance, m_reduceTransparency);
    // This look is made without a tint, so it has no strength of its own to report; both maps take
    // the one from the regular look.
    const GlassLook clear = glassLook({GlassStyle::Variant::clear, {}}, m_appearance, m_reduceTransparency);
    QVariantMap regularMap = glassMap(regular);
    QVariantMap clearMap = glassMap(clear);
    regularMap.insert(u"tintOpacity"_s, regular.tint.alphaF());
    clearMap.insert(u"tintOpacity"_s, regular.tint.alphaF());
    return {{u"regular"_s, regularMap}, {u"clear"_s, clearMap}};
}

// Like the font getters below, makes a new QFont from the current text scale at each call, so
// nothing has to be refreshed when the scale changes.
QFont Theme::largeTitle() const
{
    return font(TextStyle::largeTitle, m_textScale);
}

QFont Theme::title3() const
{
    return font(TextStyle::title3, m_textScale);
}

QFont Theme::headline() const
{
    return font(TextStyle::headline, m_textScale);
}

QFont Theme::button() const
{
    return font(TextStyle::button, m_textScale);
}

QFont Theme::body() const
{
    return font(TextStyle::body, m_textScale);
}

QFont Theme::subheadline() const
{
    return font(TextStyle::subheadline, m_textScale);
}

QFont Theme::subheadlineSemibold() const
{
    return font(TextStyle::subheadlineSemibold, m_textScale);
}

QFont Theme::footnote() const
{
    return font(TextStyle::footnote, m_textScale);
}

QFont Theme::footnoteSemibold() const
{
    return font(TextStyle::footnoteSemibold, m_textScale);
}

QFont Theme::footnoteDigits() const
{
    return font(TextStyle::footnoteDigits, m_textScale);
}

QFont Theme::caption() const
{
    return font(TextStyle::caption, m_textScale);
}

QFont Theme::captionSemibold() const
{
    return font(TextStyle::captionSemibold, m_textScale);
}

QFont Theme::caption2Bold() const
{
    return font(TextStyle::caption2Bold, m_textScale);
}

// The spacing comes from the size as given, though brandFont rounds the font's own size: 50 gives
// −2 pixels, and 30.4 gives a 30-pixel face with −1.216.
QFont Theme::brandDisplay(double pixelSize, int weight) const
{
    QFont result = brandFont(m_brandFamily, pixelSize, weight);
    result.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize * -0.04);
    return result;
}

QEasingCurve Theme::spring() const
{
    return m_spring.easing;
}

int Theme::springDuration() const
{
    return m_spring.durationMs;
}

QEasingCurve Theme::springGentle() const
{
    return m_springGentle.easing;
}

int Theme::springGentleDuration() const
{
    return m_springGentle.durationMs;
}

QEasingCurve Theme::easeInOut() const
{
    return m_easeInOut.easing;
}

int Theme::easeInOutDuration() const
{
    return m_easeInOut.durationMs;
}

// Only the curve is kept; the duration that comes with it is dropped, and no property offers one.
QEasingCurve Theme::easeOut() const
{
    return design::easeOut(1).easing;
}

QString Theme::symbol(const QString& name, const QColor& color) const
{
    return symbolUrl(name, color);
}

QString Theme::gradientSymbol(const QString& name, const QList<QColor>& stops) const
{
    return gradientSymbolUrl(name, stops);
}

QString Theme::litSymbol(
    const QString& name, const QColor& color, const QColor& core, double centerX, double centerY, double radius) const
{
    return symbolUrl(name, color, RadialLight {core, QPointF(centerX, centerY), radius});
}

// QML passes plain strings, so emptiness stands for absence and is turned into nullopt here,
// before chooseFlag sees it.
QVariantMap Theme::flagChoice(
    const QString& serverId, const QString& serverCountryCode, const QString& countryCode) const
{
    // The id alone decides whether there is a server; its country code is passed on even when
    // empty.
    std::optional<FlagServer> server;
    if (!serverId.isEmpty())
        server = FlagServer {serverId, serverCountryCode};
    const FlagChoice choice
        = chooseFlag(server, countryCode.isEmpty() ? std::nullopt : std::optional<QString>(countryCode));
    // The two results have different keys, so the reader must look at kind first. A symbol is
    // returned as chosen, while a flag is already turned into an address.
    if (choice.kind == FlagChoice::Kind::symbol)
        return {{u"kind"_s, u"symbol"_s}, {u"symbol"_s, choice.symbol}};
    return {{u"kind"_s, u"flag"_s}, {u"source"_s, flagUrl(choice.countryCode)}};
}

} // namespace tavik::design
