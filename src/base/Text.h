// Text as people count it: user-perceived characters, so that a flag or an accented letter is one.
#pragma once

#include <QString>

namespace tavik::text {

qsizetype characterCount(const QString& text);
// The first count user-perceived characters.
QString leftCharacters(const QString& text, qsizetype count);
// Without the last count user-perceived characters.
QString droppingLastCharacters(const QString& text, qsizetype count);
// Without white space and line breaks at either end.
QString trimmed(const QString& text);
// True when nothing but white space and line breaks is left.
bool isBlank(const QString& text);

} // namespace tavik::text
