// A message's text as the bubble shows it: inline Markdown only (emphasis, strong, code, strike-through, links),
// every block marker shown as typed, spaces and line breaks kept. The result is markup for a rich Text item (the
// styled kind has no monospaced code) made of a few tags of our own around escaped text, so that nothing a message
// says becomes markup of its own: no HTML, no image, no style. A link keeps its address for the platform's opener,
// which decides whether it may go.
#pragma once

#include <QString>

namespace tavik {

QString supportMessageMarkup(const QString& text);

// The text with &, <, > and quotes escaped, spaces kept and line breaks as <br>: the fallback, and plain runs.
QString escapedMarkup(const QString& text);

} // namespace tavik
