/*
 * Counts and cuts text by grapheme clusters instead of UTF-16 code units, so that a cut does not
 * split a flag or an accented letter. Both cutting functions rely on offsetAfter to turn a
 * character count into a code-unit offset.
 */
#include "base/Text.h"

#include <QTextBoundaryFinder>

namespace tavik::text {

using namespace Qt::StringLiterals;
namespace {

// The code-unit offset after the first count characters, or the text's end.
qsizetype offsetAfter(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype offset = 0;
    for (qsizetype seen = 0; seen < count; ++seen) {
        offset = finder.toNextBoundary();
        // The finder answers -1 past the end, so a count beyond the length takes the whole text.
        if (offset < 0)
            return text.size();
    }
    return offset;
}

} // namespace

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString leftCharacters(const QString& text, qsizetype count)
{
    return text.left(offsetAfter(text, count));
}

QString droppingLastCharacters(const QString& text, qsizetype count)
{
    const qsizetype keep = characterCount(text) - count;
    // Five characters less two keeps three; dropping five or more leaves an empty string.
    return keep <= 0 ? QString() : leftCharacters(text, keep);
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace tavik::text
