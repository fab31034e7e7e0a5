/*
 * Reads JSON values into typed ones and turns failures into errors that name the field. Each
 * reader gets a Slot: the strict ones throw a DecodeError through it, while the lenient ones
 * return an absent value for what they cannot use. Integers go through exactInteger or
 * decimalInteger, so no reader silently cuts off a fraction or wraps an overflow. Parsing and
 * compact writing wrap bare values in an array.
 */
#include "base/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace tavik::json {

using namespace Qt::StringLiterals;

// The text is built here so that what() has nothing left to allocate. It relies on m_what being
// declared after the members that description() reads.
DecodeError::DecodeError(Kind kind, QString path, QString detail)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_detail(std::move(detail))
    , m_what(description().toUtf8())
{
}

QString DecodeError::description() const
{
    const QString where = m_path.isEmpty() ? u"the value"_s : m_path;
    QString text;
    switch (m_kind) {
    case Kind::keyNotFound:
        text = where + u" is missing"_s;
        break;
    case Kind::valueNotFound:
        text = where + u" is null"_s;
        break;
    case Kind::typeMismatch:
        text = where + u" has the wrong type"_s;
        break;
    case Kind::dataCorrupted:
        text = where + u" is corrupted"_s;
        break;
    }
    return m_detail.isEmpty() ? text : text + u": "_s + m_detail;
}

const char* DecodeError::what() const noexcept
{
    return m_what.constData();
}

void Slot::fail(DecodeError::Kind kind, QString detail) const
{
    throw DecodeError(kind, path, std::move(detail));
}

// Sorts the failure by what is there: no key, then null, then a value of another type. Readers can
// therefore call it for all three cases after one combined check.
void Slot::failTypeMismatch(const char* expected) const
{
    if (missing())
        fail(DecodeError::Kind::keyNotFound);
    if (null())
        fail(DecodeError::Kind::valueNotFound, u"expected "_s + QLatin1StringView(expected));
    fail(DecodeError::Kind::typeMismatch, u"expected "_s + QLatin1StringView(expected));
}

// The outer underscores are set aside, the words between them joined, and the underscores put
// back: "_country_code_" becomes "_countryCode_". The rest of each word is lowered, so
// "server_URL" becomes "serverUrl", and doubled underscores inside count as one.
QString camelCaseFromSnakeCase(const QString& key)
{
    if (!key.contains(u'_'))
        return key;
    qsizetype first = 0;
    while (first < key.size() && key[first] == u'_')
        ++first;
    qsizetype last = key.size();
    while (last > first && key[last - 1] == u'_')
        --last;
    // Nothing but underscores: there is no word to convert.
    if (first == last)
        return key;
    const QStringList pieces = key.mid(first, last - first).split(u'_', Qt::SkipEmptyParts);
    // A single word also keeps its letter case.
    if (pieces.size() < 2)
        return key;
    QString result = key.left(first) + pieces.first().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        result += pieces[i].left(1).toUpper() + pieces[i].mid(1).toLower();
    return result + key.mid(last);
}

ObjectView::ObjectView(const QJsonObject& object, const ReadOptions& options)
{
    // Two keys that convert to the same name share one entry, and the later one in the object's
    // order replaces the earlier.
    for (auto it = object.begin(); it != object.end(); ++it)
        m_members.insert(options.snakeCaseKeys ? camelCaseFromSnakeCase(it.key()) : it.key(), it.value());
}

// The pointer leads into this view's own table, so it must not be used after the view is gone.
const QJsonValue* ObjectView::find(QLatin1StringView key) const
{
    auto it = m_members.constFind(QString(key));
    return it == m_members.constEnd() ? nullptr : &it.value();
}

std::optional<qint64> exactInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives back its default when the number is not an exact 64-bit integer. Two
    // different defaults reveal that: 2.5 yields the minimum and then the maximum, so it is
    // refused, while 3.0 yields 3 both times. A real value equal to either limit still agrees with
    // itself.
    const qint64 low = value.toInteger(std::numeric_limits<qint64>::min());
    const qint64 high = value.toInteger(std::numeric_limits<qint64>::max());
    if (low == high)
        return low;
    return std::nullopt;
}

// Digits are checked by hand because toLongLong alone would also take surrounding spaces. "+7"
// gives 7, "-" and "12.5" give nothing, and a number too large for 64 bits fails in the
// conversion.
std::optional<qint64> decimalInteger(const QString& text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = (text[0] == u'+' ? text.mid(1) : text).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QDateTime> readIsoDate(const QString& text)
{
    for (Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        QDateTime date = QDateTime::fromString(text, format);
        // The length check refuses a bare date such as "2026-01-01", ten characters that Qt would
        // accept as midnight. A text with a time but no offset is taken as local time before the
        // conversion to UTC.
        if (date.isValid() && text.size() > 10)
            return date.toUTC();
    }
    return std::nullopt;
}

QString writeIsoDate(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

QJsonArray arrayOf(const Slot& slot)
{
    // The missing check comes first, as the slot then has no value to ask.
    if (slot.missing() || !slot.value->isArray())
        slot.failTypeMismatch("an array");
    return slot.value->toArray();
}

QJsonObject objectOf(const Slot& slot)
{
    if (slot.missing() || !slot.value->isObject())
        slot.failTypeMismatch("an object");
    return slot.value->toObject();
}

QString Strict<QString>::read(const Slot& slot)
{
    if (slot.missing() || !slot.value->isString())
        slot.failTypeMismatch("a string");
    return slot.value->toString();
}

bool Strict<bool>::read(const Slot& slot)
{
    if (slot.missing() || !slot.value->isBool())
        slot.failTypeMismatch("a boolean");
    return slot.value->toBool();
}

qint64 Strict<qint64>::read(const Slot& slot)
{
    if (slot.missing() || !slot.value->isDouble())
        slot.failTypeMismatch("an integer");
    // 5.0 reads as 5; 5.5 has the right JSON type but is reported as corrupted data.
    if (auto value = exactInteger(*slot.value))
        return *value;
    slot.fail(DecodeError::Kind::dataCorrupted, u"not an integer"_s);
}

double Strict<double>::read(const Slot& slot)
{
    if (slot.missing() || !slot.value->isDouble())
        slot.failTypeMismatch("a number");
    return slot.value->toDouble();
}

QDateTime Strict<QDateTime>::read(const Slot& slot)
{
    if (slot.missing() || !slot.value->isString())
        slot.failTypeMismatch("a date text");
    const QString text = slot.value->toString();
    if (auto date = slot.options.dates(text))
        return *date;
    slot.fail(DecodeError::Kind::dataCorrupted, u"Cannot decode date: "_s + text);
}

QJsonValue Strict<QJsonValue>::read(const Slot& slot)
{
    // Null is a valid value here, so only a missing key fails.
    if (slot.missing())
        slot.fail(DecodeError::Kind::keyNotFound);
    return *slot.value;
}

QJsonObject Strict<QJsonObject>::read(const Slot& slot)
{
    return objectOf(slot);
}

QString IdText::read(const Slot& slot)
{
    // The number 42 becomes "42" and 4.5 fails. Null, a boolean or a missing key falls through to
    // the strict text reader, which throws.
    if (!slot.missing() && slot.value->isDouble()) {
        if (auto value = exactInteger(*slot.value))
            return QString::number(*value);
        slot.fail(DecodeError::Kind::typeMismatch, u"expected an integer or a string"_s);
    }
    return Strict<QString>::read(slot);
}

std::optional<QString> NodeText::read(const Slot& slot)
{
    if (slot.missing())
        return std::nullopt;
    if (slot.value->isString())
        return slot.value->toString();
    // Null, booleans and fractions have no exact integer, so they end up absent without an error.
    if (auto value = exactInteger(*slot.value))
        return QString::number(*value);
    return std::nullopt;
}

std::optional<qint64> LenientInteger::read(const Slot& slot)
{
    if (slot.missing())
        return std::nullopt;
    if (slot.value->isString())
        return decimalInteger(slot.value->toString());
    return exactInteger(*slot.value);
}

std::optional<qint64> LenientMeasure::read(const Slot& slot)
{
    if (slot.missing())
        return std::nullopt;
    // Exact integers are tried first, since going through a double would lose digits above 2^53.
    if (auto value = exactInteger(*slot.value))
        return value;
    if (slot.value->isDouble()) {
        // 2.5 gives 3 and -2.5 gives -3. The bounds lie just inside the 64-bit range, so the cast
        // cannot overflow.
        const double rounded = std::round(slot.value->toDouble());
        // Beyond 64 bits a measure is as unusable as any other bad value.
        if (std::isfinite(rounded) && rounded >= -9.2e18 && rounded <= 9.2e18)
            return qint64(rounded);
        return std::nullopt;
    }
    // Texts are not rounded: "3" gives 3, but "2.5" is absent.
    if (slot.value->isString())
        return decimalInteger(slot.value->toString());
    return std::nullopt;
}

QJsonValue parse(const QByteArray& text)
{
    QJsonParseError error {};
    // Wrapping lets a bare value (a text, a number) parse as well as an object or an array.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    // Exactly one element is required: an empty text would leave an empty array, and "1,2" would
    // parse as two values.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw DecodeError(DecodeError::Kind::dataCorrupted, {}, u"not valid JSON"_s);
    return document.array().at(0);
}

QByteArray compact(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A JSON document holds only an object or an array, so a bare value is written inside an array
    // and the two brackets are cut off: [true] becomes true.
    QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace tavik::json
