#include "screens/support/SupportMarkdown.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <md4c.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Escapes one run of text; a space that follows a space, or starts the run, becomes a fixed space so that the
// styled text keeps it.
QString escapeRun(QStringView run, bool atLineStart)
{
    QString out;
    out.reserve(run.size() + 16);
    bool previousSpace = atLineStart;
    for (const QChar c : run) {
        switch (c.unicode()) {
        case '&':
            out += u"&amp;"_s;
            break;
        case '<':
            out += u"&lt;"_s;
            break;
        case '>':
            out += u"&gt;"_s;
            break;
        case '"':
            out += u"&quot;"_s;
            break;
        case ' ':
            out += previousSpace ? u"&nbsp;"_s : u" "_s;
            break;
        case '\t':
            out += u"&nbsp;&nbsp;&nbsp;&nbsp;"_s;
            break;
        default:
            out += c;
        }
        previousSpace = c == u' ' || c == u'\t';
    }
    return out;
}

struct Rendering {
    QString out;
    bool atLineStart = true;
    // The spans whose tags are open, innermost last. The parser can report the end of a span whose start it never
    // reported (when the start fell inside a link's address, say); such an end writes nothing, so that every tag
    // written is closed in order.
    QList<MD_SPANTYPE> open;
};

QString closingTag(MD_SPANTYPE type)
{
    switch (type) {
    case MD_SPAN_EM:
        return u"</i>"_s;
    case MD_SPAN_STRONG:
        return u"</b>"_s;
    case MD_SPAN_CODE:
        return u"</code>"_s;
    case MD_SPAN_DEL:
        return u"</s>"_s;
    case MD_SPAN_A:
        return u"</a>"_s;
    default:
        return {};
    }
}

int enterBlock(MD_BLOCKTYPE, void*, void*)
{
    return 0;
}

int leaveBlock(MD_BLOCKTYPE, void*, void*)
{
    return 0;
}

QString attribute(const MD_ATTRIBUTE& value)
{
    return QString::fromUtf8(value.text, qsizetype(value.size));
}

int enterSpan(MD_SPANTYPE type, void* detail, void* userdata)
{
    auto& rendering = *static_cast<Rendering*>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        rendering.out += u"<i>"_s;
        break;
    case MD_SPAN_STRONG:
        rendering.out += u"<b>"_s;
        break;
    case MD_SPAN_CODE:
        rendering.out += u"<code>"_s;
        break;
    case MD_SPAN_DEL:
        rendering.out += u"<s>"_s;
        break;
    case MD_SPAN_A: {
        const auto* link = static_cast<const MD_SPAN_A_DETAIL*>(detail);
        rendering.out += u"<a href=\""_s + escapeRun(attribute(link->href), false) + u"\">"_s;
        break;
    }
    default:
        // An image shows its description as text and loads nothing.
        return 0;
    }
    rendering.open.append(type);
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* userdata)
{
    auto& rendering = *static_cast<Rendering*>(userdata);
    if (!rendering.open.isEmpty() && rendering.open.last() == type)
        rendering.out += closingTag(rendering.open.takeLast());
    return 0;
}

int textRun(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata)
{
    auto& rendering = *static_cast<Rendering*>(userdata);
    switch (type) {
    case MD_TEXT_NULLCHAR:
        rendering.out += QChar(QChar::ReplacementCharacter);
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        rendering.out += u"<br>"_s;
        rendering.atLineStart = true;
        return 0;
    default:
        // Entities and anything else stay as they were typed.
        rendering.out += escapeRun(QString::fromUtf8(text, qsizetype(size)), rendering.atLineStart);
        break;
    }
    rendering.atLineStart = false;
    return 0;
}

// A line whose start Markdown would read as a block (a heading, a quote, a list, a rule, a fence, a link
// definition) gets that start escaped, so that it shows as typed.
QString escapeBlockMarker(const QString& line)
{
    static const QRegularExpression heading(u"^#"_s);
    static const QRegularExpression bullet(u"^[-+*]([ \t]|$)"_s);
    static const QRegularExpression rule(u"^(?:([-*_])[ \t]*){3,}$"_s);
    static const QRegularExpression fence(u"^(```|~~~)"_s);
    static const QRegularExpression ordered(u"^([0-9]{1,9})([.)])([ \t]|$)"_s);
    static const QRegularExpression definition(u"^\\[[^\\]]*\\]:"_s);
    if (line.startsWith(u'>') || heading.match(line).hasMatch() || bullet.match(line).hasMatch()
        || fence.match(line).hasMatch() || definition.match(line).hasMatch()
        || (rule.match(line).hasMatch() && !line.isEmpty()))
        return u'\\' + line;
    const QRegularExpressionMatch number = ordered.match(line);
    if (number.hasMatch())
        return number.captured(1) + u'\\' + line.mid(number.capturedLength(1));
    return line;
}

QString renderLine(const QString& line)
{
    qsizetype indent = 0;
    while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
        ++indent;
    const QString body = line.mid(indent);
    Rendering rendering;
    rendering.out = escapeRun(QStringView(line).left(indent), true);
    rendering.atLineStart = indent == 0;
    if (body.isEmpty())
        return rendering.out;
    const QByteArray source = escapeBlockMarker(body).toUtf8();
    MD_PARSER parser {};
    parser.abi_version = 0;
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_NOINDENTEDCODEBLOCKS;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = textRun;
    const QString prefix = rendering.out;
    if (md_parse(source.constData(), MD_SIZE(source.size()), &parser, &rendering) != 0)
        return prefix + escapeRun(body, indent == 0);
    while (!rendering.open.isEmpty())
        rendering.out += closingTag(rendering.open.takeLast());
    return rendering.out;
}

} // namespace

QString escapedMarkup(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        lines.append(escapeRun(line, true));
    return lines.join(u"<br>"_s);
}

QString supportMessageMarkup(const QString& text)
{
    QStringList lines;
    QString normalised = text;
    normalised.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    for (const QString& line : normalised.split(u'\n'))
        lines.append(renderLine(line));
    return lines.join(u"<br>"_s);
}

} // namespace tavik
