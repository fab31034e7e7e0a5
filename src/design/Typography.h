// The type scale. Interface text is Inter; the brand's display face is Unbounded where the build could fetch it,
// else Inter stands in. Sizes are the desktop's, multiplied by the user's text scale.
#pragma once

#include <QFont>
#include <QString>

namespace tavik::design {

enum class TextStyle {
    largeTitle,
    title3,
    headline,
    button,
    body,
    subheadline,
    subheadlineSemibold,
    footnote,
    footnoteSemibold,
    // Meant to keep every figure one width; this Qt cannot switch on the face's tabular figures, so for now it is the
    // footnote face.
    footnoteDigits,
    caption,
    captionSemibold,
    caption2Bold,
};

inline const QString interfaceFamily = QStringLiteral("Inter");

QFont font(TextStyle style, double textScale = 1);
// The display face at a pixel size and weight (100–900 on the face's own scale).
QFont brandFont(const QString& family, double pixelSize, int weight);

// Registers the display face shipped in the resources and returns its family; the interface family when it is missing.
QString registerBrandFont();

} // namespace tavik::design
