// The design tokens as QML sees them: the palette resolved for the current appearance, the type scale, spacing, radii
// and curves, the tones' colours, and the addresses of symbols and flags. The window sets the appearance from the
// desktop's settings; everything drawn follows it.
#pragma once

#include "design/Motion.h"
#include "design/Palette.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavik::design {

// Each property names the signal of the state its getter reads: appearanceChanged for colours and
// glass, textScaleChanged for fonts, CONSTANT for what is fixed at construction. A new property
// must follow this, or bindings to it keep an old value. As a QML singleton, the type has one
// instance in each engine.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY appearanceChanged)
    Q_PROPERTY(bool highContrast READ highContrast WRITE setHighContrast NOTIFY appearanceChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY appearanceChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)

    Q_PROPERTY(QColor background READ background NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fieldBackground READ fieldBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor positive READ positive NOTIFY appearanceChanged)
    Q_PROPERTY(QColor pending READ pending NOTIFY appearanceChanged)
    Q_PROPERTY(QColor critical READ critical NOTIFY appearanceChanged)
    Q_PROPERTY(QList<QColor> premiumGradient READ premiumGradient NOTIFY appearanceChanged)
    Q_PROPERTY(QColor controlOff READ controlOff NOTIFY appearanceChanged)
    // tones.<tone>.<use>: the colour of each tone in each place, for the current appearance.
    Q_PROPERTY(QVariantMap tones READ tones NOTIFY appearanceChanged)
    // glass.regular, glass.clear: the drawn glass of each variant (base, tintOpacity, rims, shadow).
    Q_PROPERTY(QVariantMap glass READ glass NOTIFY appearanceChanged)

    Q_PROPERTY(QFont largeTitle READ largeTitle NOTIFY textScaleChanged)
    Q_PROPERTY(QFont title3 READ title3 NOTIFY textScaleChanged)
    Q_PROPERTY(QFont headline READ headline NOTIFY textScaleChanged)
    Q_PROPERTY(QFont button READ button NOTIFY textScaleChanged)
    Q_PROPERTY(QFont body READ body NOTIFY textScaleChanged)
    Q_PROPERTY(QFont subheadline READ subheadline NOTIFY textScaleChanged)
    Q_PROPERTY(QFont subheadlineSemibold READ subheadlineSemibold NOTIFY textScaleChanged)
    Q_PROPERTY(QFont footnote READ footnote NOTIFY textScaleChanged)
    Q_PROPERTY(QFont footnoteSemibold READ footnoteSemibold NOTIFY textScaleChanged)
    Q_PROPERTY(QFont footnoteDigits READ footnoteDigits NOTIFY textScaleChanged)
    Q_PROPERTY(QFont caption READ caption NOTIFY textScaleChanged)
    Q_PROPERTY(QFont captionSemibold READ captionSemibold NOTIFY textScaleChanged)
    Q_PROPERTY(QFont caption2Bold READ caption2Bold NOTIFY textScaleChanged)
    Q_PROPERTY(QString brandFamily READ brandFamily CONSTANT)

    Q_PROPERTY(double space2 MEMBER m_space2 CONSTANT)
    Q_PROPERTY(double space4 MEMBER m_space4 CONSTANT)
    Q_PROPERTY(double space6 MEMBER m_space6 CONSTANT)
    Q_PROPERTY(double space8 MEMBER m_space8 CONSTANT)
    Q_PROPERTY(double space12 MEMBER m_space12 CONSTANT)
    Q_PROPERTY(double space16 MEMBER m_space16 CONSTANT)
    Q_PROPERTY(double space24 MEMBER m_space24 CONSTANT)
    Q_PROPERTY(double radiusTile MEMBER m_radiusTile CONSTANT)
    Q_PROPERTY(double radiusField MEMBER m_radiusField CONSTANT)
    Q_PROPERTY(double radiusSection MEMBER m_radiusSection CONSTANT)
    Q_PROPERTY(double hairlineWidth MEMBER m_hairlineWidth CONSTANT)
    Q_PROPERTY(double controlHeight MEMBER m_controlHeight CONSTANT)
    Q_PROPERTY(double iconTileSize MEMBER m_iconTileSize CONSTANT)

    Q_PROPERTY(QEasingCurve spring READ spring CONSTANT)
    Q_PROPERTY(int springDuration READ springDuration CONSTANT)
    Q_PROPERTY(QEasingCurve springGentle READ springGentle CONSTANT)
    Q_PROPERTY(int springGentleDuration READ springGentleDuration CONSTANT)
    // The chat composer's send button coming and going.
    Q_PROPERTY(QEasingCurve composerSpring READ composerSpring CONSTANT)
    Q_PROPERTY(int composerSpringDuration READ composerSpringDuration CONSTANT)
    // The window's change between the sign-in screen and the main window.
    Q_PROPERTY(QEasingCurve rootSpring READ rootSpring CONSTANT)
    Q_PROPERTY(int rootSpringDuration READ rootSpringDuration CONSTANT)
    Q_PROPERTY(QEasingCurve easeInOut READ easeInOut CONSTANT)
    Q_PROPERTY(int easeInOutDuration READ easeInOutDuration CONSTANT)
    Q_PROPERTY(QEasingCurve easeOut READ easeOut CONSTANT)

public:
    // Callable without arguments, which lets the QML engine create the singleton itself.
    explicit Theme(QObject* parent = nullptr);

    // Derived from the scheme and not stored as a flag of its own, so the two cannot disagree.
    bool dark() const { return m_appearance.scheme == Scheme::dark; }
    void setDark(bool dark);
    bool highContrast() const { return m_appearance.highContrast; }
    void setHighContrast(bool highContrast);
    bool reduceTransparency() const { return m_reduceTransparency; }
    void setReduceTransparency(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    // Returns a copy, so a caller that keeps it does not see later changes and has to ask again
    // after appearanceChanged.
    Appearance appearance() const { return m_appearance; }

    // The colour getters look up their token with the whole appearance at each call. Nothing is
    // cached, so a setter has only to store its value and emit.
    QColor background() const { return color(ColorToken::background, m_appearance); }
    QColor surface() const { return color(ColorToken::surface, m_appearance); }
    QColor fill() const { return color(ColorToken::fill, m_appearance); }
    QColor fieldBackground() const { return color(ColorToken::fieldBackground, m_appearance); }
    QColor hairline() const { return color(ColorToken::hairline, m_appearance); }
    QColor textPrimary() const { return color(ColorToken::textPrimary, m_appearance); }
    QColor textSecondary() const { return color(ColorToken::textSecondary, m_appearance); }
    QColor textTertiary() const { return color(ColorToken::textTertiary, m_appearance); }
    QColor textMuted() const { return color(ColorToken::textMuted, m_appearance); }
    QColor accent() const { return color(ColorToken::accent, m_appearance); }
    QColor onAccent() const { return color(ColorToken::onAccent, m_appearance); }
    QColor positive() const { return color(ColorToken::positive, m_appearance); }
    QColor pending() const { return color(ColorToken::pending, m_appearance); }
    QColor critical() const { return color(ColorToken::critical, m_appearance); }
    // Depends on the scheme alone, so high contrast leaves the stops as they are. The prefix picks
    // the free function; without it the name would find this member.
    QList<QColor> premiumGradient() const { return design::premiumGradient(m_appearance.scheme); }
    // Takes the whole appearance, contrast included, and needs the prefix for the same reason as
    // premiumGradient.
    QColor controlOff() const { return design::controlOff(m_appearance); }
    QVariantMap tones() const;
    // The one getter that also reads m_reduceTransparency, which is why that setter emits
    // appearanceChanged.
    QVariantMap glass() const;

    // From here to caption2Bold, each getter pairs one TextStyle with m_textScale, so a new style
    // needs an entry in the enum, one in the size table, a getter and a property.
    QFont largeTitle() const;
    QFont title3() const;
    QFont headline() const;
    QFont button() const;
    QFont body() const;
    QFont subheadline() const;
    QFont subheadlineSemibold() const;
    QFont footnote() const;
    QFont footnoteSemibold() const;
    QFont footnoteDigits() const;
    QFont caption() const;
    QFont captionSemibold() const;
    QFont caption2Bold() const;
    // Fixed once the constructor has run, so it can be CONSTANT. It holds the interface family
    // when the brand face could not be loaded.
    QString brandFamily() const { return m_brandFamily; }
    // The display face at a size that the caller has already scaled, with its tracking tightened to −0.04 of it.
    Q_INVOKABLE QFont brandDisplay(double pixelSize, int weight) const;

    // A curve and its duration come from the same Curve value and belong together; pairing one
    // spring's easing with another's duration changes the motion.
    QEasingCurve spring() const;
    int springDuration() const;
    QEasingCurve springGentle() const;
    int springGentleDuration() const;
    // Built from the same numbers as springGentle, 0.45 and 0.78, but stored apart, so changing
    // one leaves the other alone.
    QEasingCurve composerSpring() const { return m_composerSpring.easing; }
    int composerSpringDuration() const { return m_composerSpring.durationMs; }
    // Shares the 0.45 of the gentle spring but has 0.82 as its second number.
    QEasingCurve rootSpring() const { return m_rootSpring.easing; }
    int rootSpringDuration() const { return m_rootSpring.durationMs; }
    QEasingCurve easeInOut() const;
    int easeInOutDuration() const;
    // The only curve here without a duration beside it, so the animation has to bring its own.
    QEasingCurve easeOut() const;

    // The address of a symbol or picture in one colour.
    Q_INVOKABLE QString symbol(const QString& name, const QColor& color) const;
    // The same, painted with a diagonal gradient through the stops, as GradientText paints.
    Q_INVOKABLE QString gradientSymbol(const QString& name, const QList<QColor>& stops) const;
    // The same, lit from core at (centerX, centerY) out to color at radius, in fractions of the picture's width.
    Q_INVOKABLE QString litSymbol(const QString& name, const QColor& color, const QColor& core, double centerX,
        double centerY, double radius) const;
    // What a flag view shows: {kind: "flag", source} or {kind: "symbol", symbol}. An empty server id means no
    // server, an empty code no code.
    Q_INVOKABLE QVariantMap flagChoice(
        const QString& serverId, const QString& serverCountryCode, const QString& countryCode) const;

Q_SIGNALS:
    // Sent by the setters for dark, contrast and transparency. It carries no detail, so every
    // bound colour, tone and glass value is read again; changing two of the settings sends it
    // twice.
    void appearanceChanged();
    // Announces the flag alone. The curves and durations are constant and stay the same whether
    // motion is reduced or not.
    void reduceMotionChanged();
    // Makes the bound font properties read again. brandDisplay is a call and not a property, so a
    // binding around it follows the scale only by reading textScale itself.
    void textScaleChanged();

private:
    // Holds the scheme and the contrast flag, and is changed only by setDark and setHighContrast,
    // which emit afterwards.
    Appearance m_appearance;
    // Kept beside the appearance and not in it; glassLook takes it as a separate argument, and the
    // colour lookups do not receive it.
    bool m_reduceTransparency = false;
    bool m_reduceMotion = false;
    // A factor on the sizes of the type scale: at 1 a footnote is 12 pixels, at 1.25 it is 15.
    double m_textScale = 1;
    // This and the curves below are initialised in the order they are declared, whatever the order
    // in the constructor's list, so keep the two in step.
    QString m_brandFamily;
    // The curves have no setters and are filled only by the constructor, which the CONSTANT
    // properties rely on.
    Curve m_spring;
    Curve m_springGentle;
    Curve m_composerSpring;
    Curve m_rootSpring;
    Curve m_easeInOut;

    // These measures reach QML through MEMBER with CONSTANT, without getters. No signal tells of a
    // change, so a value altered at run time would leave bindings as they were.
    double m_space2 = 2;
    double m_space4 = 4;
    double m_space6 = 6;
    double m_space8 = 8;
    double m_space12 = 12;
    double m_space16 = 16;
    double m_space24 = 24;
    // Corner radii, in the same logical units as the spaces.
    double m_radiusTile = 8;
    double m_radiusField = 14;
    double m_radiusSection = 22;
    // Half a logical unit, which is one physical pixel on a display with a ratio of 2.
    double m_hairlineWidth = 0.5;
    // Does not follow m_textScale, so text in a control grows while this height stays at 52.
    double m_controlHeight = 52;
    double m_iconTileSize = 30;
};

} // namespace tavik::design
