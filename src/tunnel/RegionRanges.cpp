/*
 * Carries country address ranges from a CSV data set into the routing rules of a core
 * configuration, in steps that share no state. convertCountryRanges writes the compact text,
 * readRegionRanges reads it back through parseRegionRanges and lays a replacement over it, and
 * withRegionRanges puts the blocks into the rules. Addresses are plain 32-bit numbers with the
 * first part highest, widened to 64 bits where the end of a range grows by one. Parsing is strict:
 * one bad word discards the whole text instead of leaving a country half covered.
 */
#include "tunnel/RegionRanges.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <bit>
#include <utility>

namespace tavik::tunnel {

using namespace Qt::StringLiterals;

namespace {

// A dotted IPv4 address of exactly four decimal parts, each below 256: none for anything else, such as the short
// forms that the C library would still take.
std::optional<quint32> ipv4(QByteArrayView text)
{
    quint32 address = 0;
    int parts = 0;
    qsizetype at = 0;
    // The loop also runs with at equal to the size, so that "1.2.3." meets an empty last part and
    // is refused, as an empty text is.
    while (at <= text.size()) {
        const qsizetype dot = text.indexOf('.', at);
        const QByteArrayView part = text.sliced(at, (dot < 0 ? text.size() : dot) - at);
        if (part.isEmpty() || part.size() > 3
            || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int value = part.toInt();
        if (value > 255 || ++parts > 4)
            return std::nullopt;
        address = (address << 8) | quint32(value);
        if (dot < 0)
            break;
        at = dot + 1;
    }
    if (parts != 4)
        return std::nullopt;
    return address;
}

QString dotted(quint32 address)
{
    return u"%1.%2.%3.%4"_s.arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

// A block "a.b.c.d/n", written again from its network address; none when it is not one.
std::optional<QString> cidrBlock(QByteArrayView text)
{
    const qsizetype slash = text.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const std::optional<quint32> address = ipv4(text.first(slash));
    const QByteArrayView prefixText = text.sliced(slash + 1);
    if (!address || prefixText.isEmpty() || prefixText.size() > 2
        || !std::all_of(prefixText.begin(), prefixText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int prefix = prefixText.toInt();
    if (prefix > 32)
        return std::nullopt;
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return dotted(*address & mask) + u'/' + QString::number(prefix);
}

bool isCountryCode(QByteArrayView code)
{
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// The words are views into the line and own nothing, so they hold only as long as the text behind
// them; runs of spaces and tabs yield no empty words.
QList<QByteArrayView> words(QByteArrayView line)
{
    QList<QByteArrayView> found;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        qsizetype end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > at)
            found.append(line.sliced(at, end - at));
        at = end;
    }
    return found;
}

// These are views too. Trimming also takes the carriage return of a Windows line end, and a last
// line without a newline still counts.
QList<QByteArrayView> lines(QByteArrayView text)
{
    QList<QByteArrayView> found;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        found.append(text.sliced(at, end - at).trimmed());
        at = end + 1;
    }
    return found;
}

} // namespace

QStringList cidrBlocks(quint32 first, quint32 last)
{
    QStringList blocks;
    if (first > last)
        return blocks;
    quint64 start = first;
    const quint64 end = quint64(last) + 1;
    while (start < end) {
        // The largest block that starts here, aligned to its size, and ends in the range.
        int bits = start == 0 ? 32 : std::min(std::countr_zero(start), 32);
        while ((quint64(1) << bits) > end - start)
            --bits;
        blocks.append(dotted(quint32(start)) + u'/' + QString::number(32 - bits));
        start += quint64(1) << bits;
    }
    return blocks;
}

std::optional<QByteArray> convertCountryRanges(QByteArrayView csv, const QStringList& codes, const QString& version)
{
    QHash<QByteArray, QList<std::pair<quint32, quint32>>> ranges;
    QSet<QByteArray> wanted;
    for (const QString& code : codes)
        wanted.insert(code.toLatin1());
    for (const QByteArrayView line : lines(csv)) {
        const qsizetype lastComma = line.lastIndexOf(',');
        if (line.isEmpty() || lastComma < 0)
            continue;
        const QByteArray code = line.sliced(lastComma + 1).trimmed().toByteArray();
        // Lines of other countries are skipped before their addresses are looked at, so only a bad
        // line of a wanted code ends the conversion. The comparison is exact, so the codes must be
        // in the data set's own case.
        if (!wanted.contains(code))
            continue;
        const QByteArrayView addresses = line.first(lastComma);
        const qsizetype comma = addresses.indexOf(',');
        // Without a second comma the index is -1, which first() must not be given; the maximum
        // makes it an empty text, and the check below then refuses the line.
        const std::optional<quint32> first = ipv4(addresses.first(std::max<qsizetype>(comma, 0)).trimmed());
        const std::optional<quint32> last = ipv4(addresses.sliced(comma + 1).trimmed());
        if (comma < 0 || !first || !last || *first > *last)
            return std::nullopt;
        ranges[code].append({*first, *last});
    }

    // The version must be a single word, since parseRegionRanges takes a version line of exactly
    // two words.
    QByteArray text = "version " + version.toUtf8() + '\n';
    // Going by the given codes, not by the hash, keeps the lines in the caller's order.
    for (const QString& code : codes) {
        QList<std::pair<quint32, quint32>> own = ranges.value(code.toLatin1());
        if (own.isEmpty())
            continue;
        // Sorted by first address, a range can only touch or overlap the last one joined, so one
        // pass is enough.
        std::sort(own.begin(), own.end());
        QList<std::pair<quint32, quint32>> joined {own.first()};
        for (const auto& [first, last] : own.sliced(1)) {
            if (quint64(first) <= quint64(joined.last().second) + 1)
                joined.last().second = std::max(joined.last().second, last);
            else
                joined.append({first, last});
        }
        QStringList blocks;
        for (const auto& [first, last] : joined)
            blocks += cidrBlocks(first, last);
        text += code.toLatin1() + ' ' + blocks.join(u' ').toLatin1() + '\n';
    }
    return text;
}

std::optional<RegionRanges> parseRegionRanges(QByteArrayView text)
{
    RegionRanges ranges;
    for (const QByteArrayView line : lines(text)) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArrayView> parts = words(line);
        if (parts.first() == "version") {
            if (parts.size() != 2)
                return std::nullopt;
            ranges.version = QString::fromUtf8(parts.at(1));
            continue;
        }
        // A code without blocks is refused as well, so a replacement cannot empty a country's list
        // by naming the code alone.
        if (!isCountryCode(parts.first()) || parts.size() < 2)
            return std::nullopt;
        // The key is in upper case because has() looks it up that way. A code on several lines
        // gathers the blocks of all of them.
        QStringList& blocks = ranges.blocks[QString::fromLatin1(parts.first()).toUpper()];
        for (const QByteArrayView word : parts.sliced(1)) {
            const std::optional<QString> block = cidrBlock(word);
            if (!block)
                return std::nullopt;
            blocks.append(*block);
        }
    }
    return ranges;
}

RegionRanges readRegionRanges(const QString& installedPath, const QString& replacementPath)
{
    // A file that is there and cannot be read, or is not of the form; none when it is not there at all.
    const auto read = [](const QString& path, RegionRanges& into) {
        QFile file(path);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // The result is moved over only when the whole file parsed, so a bad file leaves the
        // target as it was.
        std::optional<RegionRanges> parsed = parseRegionRanges(file.readAll());
        if (parsed)
            into = std::move(*parsed);
        return parsed.has_value();
    };
    RegionRanges ranges;
    QStringList problems;
    if (!read(installedPath, ranges))
        problems.append(u"The country address data set beside the tunnel service cannot be read."_s);
    RegionRanges replacement;
    if (!replacementPath.isEmpty() && !read(replacementPath, replacement))
        problems.append(u"The replacement ranges in the user's configuration are not of the ranges file's form, so "
                        "they are not used."_s);
    // A country's list is replaced as a whole, never merged with the installed one. The version
    // stays that of the installed file, and the replacement is used even when the installed file
    // could not be read.
    for (auto it = replacement.blocks.cbegin(); it != replacement.blocks.cend(); ++it) {
        ranges.blocks.insert(it.key(), it.value());
        ranges.replaced.insert(it.key());
    }
    ranges.problem = problems.join(u' ');
    return ranges;
}

QJsonObject withRegionRanges(const QJsonObject& configuration, const RegionRanges& ranges, int* replaced)
{
    int count = 0;
    const auto expanded = [&](const QJsonArray& given) {
        QJsonArray result;
        for (const QJsonValue entry : given) {
            const QString text = entry.toString();
            const QString code = text.startsWith(u"geoip:"_s) ? text.mid(6).trimmed() : QString();
            // "!ru" and "private" fail on their length and are kept, as are codes without ranges
            // and entries that are not strings, whose text is empty here.
            if (code.size() == 2 && isCountryCode(code.toLatin1()) && ranges.has(code)) {
                for (const QString& block : ranges.blocks.value(code.toUpper()))
                    result.append(block);
                // Counts entries, not blocks: one "geoip:ru" that grows into thousands of blocks
                // adds one.
                ++count;
            } else {
                result.append(entry);
            }
        }
        return result;
    };
    QJsonObject result = configuration;
    if (configuration.value(u"routing"_s).isObject()) {
        QJsonObject routing = configuration.value(u"routing"_s).toObject();
        QJsonArray rules = routing.value(u"rules"_s).toArray();
        // The values read from a QJsonObject are copies, so each level has to be written back: the
        // rule through value, which refers into the array, then rules into routing, and routing
        // into the result.
        for (auto&& value : rules) {
            if (!value.isObject())
                continue;
            QJsonObject rule = value.toObject();
            for (const QString& key : {u"ip"_s, u"source"_s})
                if (rule.value(key).isArray())
                    rule.insert(key, expanded(rule.value(key).toArray()));
            value = rule;
        }
        // A routing object without rules does not gain an empty list.
        if (routing.contains(u"rules"_s))
            routing.insert(u"rules"_s, rules);
        result.insert(u"routing"_s, routing);
    }
    if (replaced != nullptr)
        *replaced = count;
    return result;
}

} // namespace tavik::tunnel
