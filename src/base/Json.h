// One reader and one writer for every record. A record lists its fields once, each beside its member:
//
//     static constexpr auto fields = std::tuple{
//         json::field("code", &Country::code),
//         json::field("serversCount", &Country::serversCount, json::countOrZero),
//     };
//
// The list is in reading order; when several fields are bad, the first one listed is the one reported. A field
// without a rule is read strictly by its type: a required value must be there with the right JSON type, an optional
// one may be missing or null, and any other type fails the record. The lenient rules below say otherwise.
#pragma once

#include "base/Enumeration.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavik::json {

// Why a value could not be read, and where: the path names the field, as in servers[1].available.
class DecodeError : public std::exception {
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    DecodeError(Kind kind, QString path, QString detail = {});

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    const QString& detail() const { return m_detail; }
    QString description() const;
    const char* what() const noexcept override;

private:
    Kind m_kind;
    QString m_path;
    QString m_detail;
    QByteArray m_what;
};

using DateReader = std::function<std::optional<QDateTime>(const QString&)>;
using DateWriter = std::function<QString(const QDateTime&)>;

// ISO 8601 with or without milliseconds, with an offset or Z.
std::optional<QDateTime> readIsoDate(const QString& text);
// ISO 8601 in UTC with milliseconds.
QString writeIsoDate(const QDateTime& date);

struct ReadOptions {
    // Object keys in snake case reach the camel-case field of the same words. Keys of maps are never converted.
    bool snakeCaseKeys = false;
    DateReader dates = readIsoDate;
    // The moment of reading, for fields whose default is "now"; the reader of a reply sets it from its clock.
    QDateTime readAt = QDateTime::currentDateTimeUtc();
};

struct WriteOptions {
    DateWriter dates = writeIsoDate;
};

// "country_code" → "countryCode"; leading and trailing underscores stay, a key of one piece stays as it is.
QString camelCaseFromSnakeCase(const QString& key);

// Where a value is read from: the value (none when its key is missing) and the path for errors.
struct Slot {
    const QJsonValue* value;
    const ReadOptions& options;
    QString path;

    bool missing() const { return value == nullptr; }
    bool null() const { return value != nullptr && value->isNull(); }
    [[noreturn]] void fail(DecodeError::Kind kind, QString detail = {}) const;
    [[noreturn]] void failTypeMismatch(const char* expected) const;
    Slot child(const QJsonValue* element, const QString& suffix) const { return {element, options, path + suffix}; }
};

// An object's members, looked up by field name under the options' key rule.
class ObjectView {
public:
    ObjectView(const QJsonObject& object, const ReadOptions& options);
    const QJsonValue* find(QLatin1StringView key) const;

private:
    QHash<QString, QJsonValue> m_members;
};

template <typename R>
concept Record = requires { R::fields; };

template <typename T> struct Strict;

// Reading and writing by type, for any T that Strict knows.
template <typename T> T readValue(const Slot& slot)
{
    return Strict<T>::read(slot);
}
template <typename T> std::optional<QJsonValue> writeValue(const T& value, const WriteOptions& options)
{
    return Strict<T>::write(value, options);
}

// Compact JSON text of a value as it stands: an object's keys come sorted.
QByteArray compact(const QJsonValue& value);

// Integers as the service's JSON sends them: exact, and no fraction.
std::optional<qint64> exactInteger(const QJsonValue& value);
// The whole text is an optional sign and ASCII digits, and fits 64 bits.
std::optional<qint64> decimalInteger(const QString& text);

template <> struct Strict<QString> {
    static QString read(const Slot& slot);
    static std::optional<QJsonValue> write(const QString& value, const WriteOptions&) { return QJsonValue(value); }
};
template <> struct Strict<bool> {
    static bool read(const Slot& slot);
    static std::optional<QJsonValue> write(bool value, const WriteOptions&) { return QJsonValue(value); }
};
template <> struct Strict<qint64> {
    static qint64 read(const Slot& slot);
    static std::optional<QJsonValue> write(qint64 value, const WriteOptions&) { return QJsonValue(value); }
};
template <> struct Strict<double> {
    static double read(const Slot& slot);
    static std::optional<QJsonValue> write(double value, const WriteOptions&) { return QJsonValue(value); }
};
template <> struct Strict<QDateTime> {
    static QDateTime read(const Slot& slot);
    static std::optional<QJsonValue> write(const QDateTime& value, const WriteOptions& options)
    {
        return QJsonValue(options.dates(value));
    }
};
template <> struct Strict<QJsonValue> {
    static QJsonValue read(const Slot& slot);
    static std::optional<QJsonValue> write(const QJsonValue& value, const WriteOptions&) { return value; }
};
template <> struct Strict<QJsonObject> {
    static QJsonObject read(const Slot& slot);
    static std::optional<QJsonValue> write(const QJsonObject& value, const WriteOptions&) { return value; }
};

template <typename T> struct Strict<std::optional<T>> {
    static std::optional<T> read(const Slot& slot)
    {
        if (slot.missing() || slot.null())
            return std::nullopt;
        return Strict<T>::read(slot);
    }
    static std::optional<QJsonValue> write(const std::optional<T>& value, const WriteOptions& options)
    {
        if (!value)
            return std::nullopt;
        return Strict<T>::write(*value, options);
    }
};

QJsonArray arrayOf(const Slot& slot);
QJsonObject objectOf(const Slot& slot);

template <typename T> struct Strict<QList<T>> {
    static QList<T> read(const Slot& slot)
    {
        const QJsonArray array = arrayOf(slot);
        QList<T> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            result.append(Strict<T>::read(slot.child(&element, u'[' + QString::number(i) + u']')));
        }
        return result;
    }
    static std::optional<QJsonValue> write(const QList<T>& list, const WriteOptions& options)
    {
        QJsonArray array;
        for (const T& element : list)
            if (auto written = Strict<T>::write(element, options))
                array.append(*written);
        return array;
    }
};

// A map keeps its keys exactly as sent: currency codes and translations are not field names.
template <typename T> struct Strict<QMap<QString, T>> {
    static QMap<QString, T> read(const Slot& slot)
    {
        const QJsonObject object = objectOf(slot);
        QMap<QString, T> result;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue element = it.value();
            result.insert(it.key(), Strict<T>::read(slot.child(&element, u'.' + it.key())));
        }
        return result;
    }
    static std::optional<QJsonValue> write(const QMap<QString, T>& map, const WriteOptions& options)
    {
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (auto written = Strict<T>::write(it.value(), options))
                object.insert(it.key(), *written);
        return object;
    }
};

template <Enumeration E> struct Strict<E> {
    static E read(const Slot& slot)
    {
        const QString text = Strict<QString>::read(slot);
        if (auto value = fromRawValue<E>(text))
            return *value;
        slot.fail(DecodeError::Kind::dataCorrupted, QStringLiteral("unknown case ") + text);
    }
    static std::optional<QJsonValue> write(E value, const WriteOptions&) { return QJsonValue(rawValue(value)); }
};

template <typename Owner, typename Member, typename Rule> struct Field {
    std::string_view key;
    Member Owner::* member;
    Rule rule;

    QLatin1StringView name() const { return QLatin1StringView(key.data(), qsizetype(key.size())); }
};

template <typename Member> struct ByType {
    static Member read(const Slot& slot) { return Strict<Member>::read(slot); }
    static std::optional<QJsonValue> write(const Member& value, const WriteOptions& options)
    {
        return Strict<Member>::write(value, options);
    }
};

template <typename Owner, typename Member> constexpr auto field(std::string_view key, Member Owner::* member)
{
    return Field<Owner, Member, ByType<Member>> {key, member, {}};
}

template <typename Owner, typename Member, typename Rule>
constexpr auto field(std::string_view key, Member Owner::* member, Rule rule)
{
    return Field<Owner, Member, Rule> {key, member, rule};
}

// A record whose keys are its own (not field names under the reply's key rule) says so with
//     static constexpr bool exactKeys = true;
template <typename R>
concept HasExactKeys = requires { R::exactKeys; };

template <Record R> struct Strict<R> {
    static R read(const Slot& slot)
    {
        if constexpr (HasExactKeys<R>) {
            if (slot.options.snakeCaseKeys) {
                ReadOptions exact = slot.options;
                exact.snakeCaseKeys = false;
                return readWith(Slot {slot.value, exact, slot.path});
            }
        }
        return readWith(slot);
    }

    static R readWith(const Slot& slot)
    {
        const ObjectView object(objectOf(slot), slot.options);
        R record {};
        std::apply([&](const auto&... each) { (readField(object, slot, record, each), ...); }, R::fields);
        return record;
    }
    static std::optional<QJsonValue> write(const R& record, const WriteOptions& options)
    {
        QJsonObject object;
        std::apply([&](const auto&... each) { (writeField(object, options, record, each), ...); }, R::fields);
        return object;
    }

private:
    template <typename F> static void readField(const ObjectView& object, const Slot& slot, R& record, const F& f)
    {
        const QString path = slot.path.isEmpty() ? QString(f.name()) : slot.path + u'.' + f.name();
        record.*f.member = f.rule.read(Slot {object.find(f.name()), slot.options, path});
    }
    template <typename F>
    static void writeField(QJsonObject& object, const WriteOptions& options, const R& record, const F& f)
    {
        if (auto written = f.rule.write(record.*f.member, options))
            object.insert(f.name(), *written);
    }
};

// ---- Writing with the keys in member order ----

// Appends the value's JSON text; false, with nothing appended, when the value writes nothing (an absent optional).
template <typename T> struct Ordered {
    static bool append(QByteArray& text, const T& value, const WriteOptions& options)
    {
        const std::optional<QJsonValue> written = Strict<T>::write(value, options);
        if (!written)
            return false;
        text += compact(*written);
        return true;
    }
};

template <typename T> struct Ordered<std::optional<T>> {
    static bool append(QByteArray& text, const std::optional<T>& value, const WriteOptions& options)
    {
        return value && Ordered<T>::append(text, *value, options);
    }
};

template <typename T> struct Ordered<QList<T>> {
    static bool append(QByteArray& text, const QList<T>& list, const WriteOptions& options)
    {
        text += '[';
        bool first = true;
        for (const T& element : list) {
            QByteArray item;
            if (!Ordered<T>::append(item, element, options))
                continue;
            if (!first)
                text += ',';
            first = false;
            text += item;
        }
        text += ']';
        return true;
    }
};

template <typename T> struct Ordered<QMap<QString, T>> {
    static bool append(QByteArray& text, const QMap<QString, T>& map, const WriteOptions& options)
    {
        text += '{';
        bool first = true;
        for (auto it = map.begin(); it != map.end(); ++it) {
            QByteArray item;
            if (!Ordered<T>::append(item, it.value(), options))
                continue;
            if (!first)
                text += ',';
            first = false;
            text += compact(QJsonValue(it.key())) + ':' + item;
        }
        text += '}';
        return true;
    }
};

// The fields are listed in reading order, which may differ; the members' places in the record give their order.
template <Record R> struct Ordered<R> {
    static bool append(QByteArray& text, const R& record, const WriteOptions& options)
    {
        std::vector<std::pair<const void*, QByteArray>> members;
        members.reserve(std::tuple_size_v<std::remove_cvref_t<decltype(R::fields)>>);
        std::apply([&](const auto&... each) { (collect(members, record, each, options), ...); }, R::fields);
        // Each member has its own place, so no two compare equal.
        std::sort(members.begin(), members.end(),
            [](const auto& a, const auto& b) { return std::less<const void*>()(a.first, b.first); });
        text += '{';
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                text += ',';
            text += members[i].second;
        }
        text += '}';
        return true;
    }

private:
    template <typename Owner, typename Member, typename Rule>
    static void collect(std::vector<std::pair<const void*, QByteArray>>& members, const R& record,
        const Field<Owner, Member, Rule>& f, const WriteOptions& options)
    {
        const Member& value = record.*f.member;
        QByteArray item = compact(QJsonValue(QString(f.name()))) + ':';
        if constexpr (std::is_same_v<Rule, ByType<Member>>) {
            if (!Ordered<Member>::append(item, value, options))
                return;
        } else {
            // A rule of its own writes a plain value.
            const std::optional<QJsonValue> written = f.rule.write(value, options);
            if (!written)
                return;
            item += compact(*written);
        }
        members.emplace_back(static_cast<const void*>(std::addressof(value)), std::move(item));
    }
};

// ---- The lenient rules ----

// A JSON integer kept as its decimal text, or a JSON string unchanged; anything else fails.
struct IdText {
    static QString read(const Slot& slot);
    static std::optional<QJsonValue> write(const QString& value, const WriteOptions&) { return QJsonValue(value); }
};
inline constexpr IdText idText;

// A JSON string, or a JSON integer as its decimal text; anything else is absent.
struct NodeText {
    static std::optional<QString> read(const Slot& slot);
    static std::optional<QJsonValue> write(const std::optional<QString>& value, const WriteOptions& options)
    {
        return Strict<std::optional<QString>>::write(value, options);
    }
};
inline constexpr NodeText nodeText;

// A JSON integer, or a text that is a decimal integer; anything else is absent.
struct LenientInteger {
    static std::optional<qint64> read(const Slot& slot);
    static std::optional<QJsonValue> write(const std::optional<qint64>& value, const WriteOptions& options)
    {
        return Strict<std::optional<qint64>>::write(value, options);
    }
};
inline constexpr LenientInteger lenientInteger;

// As lenientInteger, with 0 for absent.
struct CountOrZero {
    static qint64 read(const Slot& slot) { return LenientInteger::read(slot).value_or(0); }
    static std::optional<QJsonValue> write(qint64 value, const WriteOptions&) { return QJsonValue(value); }
};
inline constexpr CountOrZero countOrZero;

// As lenientInteger, and a number with a fraction is rounded, halves away from zero.
struct LenientMeasure {
    static std::optional<qint64> read(const Slot& slot);
    static std::optional<QJsonValue> write(const std::optional<qint64>& value, const WriteOptions& options)
    {
        return Strict<std::optional<qint64>>::write(value, options);
    }
};
inline constexpr LenientMeasure lenientMeasure;

// A JSON boolean, or false whatever else came.
struct DefaultFalse {
    static bool read(const Slot& slot) { return slot.value && slot.value->isBool() && slot.value->toBool(); }
    static std::optional<QJsonValue> write(bool value, const WriteOptions&) { return QJsonValue(value); }
};
inline constexpr DefaultFalse defaultFalse;

// The value when it reads strictly; absent whatever the reason it does not.
struct SoftOptional {
    template <typename T> static std::optional<T> readAs(const Slot& slot)
    {
        if (slot.missing() || slot.null())
            return std::nullopt;
        try {
            return Strict<T>::read(slot);
        } catch (const DecodeError&) {
            return std::nullopt;
        }
    }
    template <typename T> static std::optional<QJsonValue> write(const std::optional<T>& value, const WriteOptions& o)
    {
        return Strict<std::optional<T>>::write(value, o);
    }
};
template <typename T> struct Soft : SoftOptional {
    static std::optional<T> read(const Slot& slot) { return readAs<T>(slot); }
};
template <typename T> inline constexpr Soft<T> softOptional;

// A JSON string, or the given text whatever else came.
struct TextOr {
    const char* fallback;
    QString read(const Slot& slot) const
    {
        return SoftOptional::readAs<QString>(slot).value_or(QString::fromUtf8(fallback));
    }
    static std::optional<QJsonValue> write(const QString& value, const WriteOptions&) { return QJsonValue(value); }
};
constexpr TextOr textOr(const char* fallback)
{
    return TextOr {fallback};
}

// The list when every element reads; empty otherwise.
template <typename T> struct ListOrEmpty {
    static QList<T> read(const Slot& slot) { return SoftOptional::readAs<QList<T>>(slot).value_or(QList<T>()); }
    static std::optional<QJsonValue> write(const QList<T>& value, const WriteOptions& options)
    {
        return Strict<QList<T>>::write(value, options);
    }
};
template <typename T> inline constexpr ListOrEmpty<T> listOrEmpty;

// A date by the options' rule, or the moment of reading.
struct DateOrNow {
    static QDateTime read(const Slot& slot)
    {
        return SoftOptional::readAs<QDateTime>(slot).value_or(slot.options.readAt);
    }
    static std::optional<QJsonValue> write(const QDateTime& value, const WriteOptions& options)
    {
        return Strict<QDateTime>::write(value, options);
    }
};
inline constexpr DateOrNow dateOrNow;

// ---- Entry points ----

template <typename T> T decode(const QJsonValue& value, const ReadOptions& options = {})
{
    return Strict<T>::read(Slot {&value, options, {}});
}

// Parses text first; text that is not JSON fails as corrupted data.
QJsonValue parse(const QByteArray& text);

template <typename T> T decode(const QByteArray& text, const ReadOptions& options = {})
{
    return decode<T>(parse(text), options);
}

template <typename T> QJsonValue encode(const T& value, const WriteOptions& options = {})
{
    return Strict<T>::write(value, options).value_or(QJsonValue());
}

template <Record R> QJsonObject encodeObject(const R& record, const WriteOptions& options = {})
{
    return encode(record, options).toObject();
}

// Compact JSON text of a value whose records keep their keys in the order of their members, which is the order in
// which a cache or a peer that compares bytes expects them; absent optionals are left out as always.
template <typename T> QByteArray write(const T& value, const WriteOptions& options = {})
{
    QByteArray text;
    if (!Ordered<T>::append(text, value, options))
        return "null";
    return text;
}

} // namespace tavik::json
