// A support message's text as the chat's bubble shows it. Whatever the text, the markup holds only our own tags,
// each closed in order, a link's address stays inside its attribute, and every ampersand starts one of our entities:
// nothing that a message says can become markup of its own.
#include "FuzzInput.h"
#include "screens/support/SupportMarkdown.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdlib>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Tag {
    QStringView open;
    QStringView close;
};

constexpr std::array tags {
    Tag {u"<i>", u"</i>"},
    Tag {u"<b>", u"</b>"},
    Tag {u"<s>", u"</s>"},
    Tag {u"<code>", u"</code>"},
};
constexpr std::array entities {u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&nbsp;"};

void check(QStringView markup)
{
    QList<QStringView> open;
    qsizetype at = 0;
    while (at < markup.size()) {
        const QStringView rest = markup.mid(at);
        if (rest.front() == u'&') {
            const auto entity = std::find_if(
                entities.begin(), entities.end(), [&](const char16_t* name) { return rest.startsWith(name); });
            if (entity == entities.end())
                std::abort();
            at += QStringView(*entity).size();
            continue;
        }
        if (rest.front() == u'>' || rest.front() == u'"')
            std::abort();
        if (rest.front() != u'<') {
            ++at;
            continue;
        }
        if (rest.startsWith(u"<br>")) {
            at += 4;
            continue;
        }
        if (rest.startsWith(u"<a href=\"")) {
            // The address, escaped, up to the attribute's end.
            const qsizetype end = rest.indexOf(u"\">", 9);
            if (end < 0 || rest.mid(9, end - 9).contains(u'<') || rest.mid(9, end - 9).contains(u'"'))
                std::abort();
            open.append(u"</a>");
            at += end + 2;
            continue;
        }
        if (rest.startsWith(u"</a>")) {
            if (open.isEmpty() || open.takeLast() != u"</a>")
                std::abort();
            at += 4;
            continue;
        }
        bool known = false;
        for (const Tag& tag : tags) {
            if (rest.startsWith(tag.open)) {
                open.append(tag.close);
                at += tag.open.size();
                known = true;
                break;
            }
            if (rest.startsWith(tag.close)) {
                if (open.isEmpty() || open.takeLast() != tag.close)
                    std::abort();
                at += tag.close.size();
                known = true;
                break;
            }
        }
        if (!known)
            std::abort();
    }
    if (!open.isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    check(supportMessageMarkup(text));
    check(escapedMarkup(text));
    return 0;
}
