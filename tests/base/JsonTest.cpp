/*
 * Checks how records that list their JSON keys in a static fields tuple are read from text and
 * written back. The sample records below carry the rules under test, and the tests feed them small
 * texts through json::decode, directly or by way of read(). A bad value either leaves its field
 * absent or at a default, or fails the whole record with a DecodeError that gives path and kind,
 * depending on the field's rule. Writing is checked both through encode(), which builds a JSON
 * value, and through write(), which gives the bytes with keys in member order.
 */
#include "base/Json.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

enum class Mode { automatic, tcp };

} // namespace

// A specialization has to stand in a namespace that encloses the template's own, so the unnamed
// namespace is closed before it and opened again after.
template <> struct tavik::EnumerationCases<Mode> {
    static constexpr std::array cases {
        std::pair {Mode::automatic, std::string_view("auto")}, std::pair {Mode::tcp, std::string_view("tcp")}};
};

namespace {

struct Inner {
    QString label;
    static constexpr auto fields = std::tuple {json::field("label", &Inner::label)};
};

// Fields without a third argument in the tuple are strict: an optional one may be missing but not
// of a wrong type ("note":5 fails), and a plain one such as items has to be there.
struct Sample {
    QString id;
    std::optional<QString> note;
    std::optional<qint64> port;
    qint64 count = 0;
    bool enabled = false;
    std::optional<qint64> used;
    std::optional<bool> soft;
    QList<Inner> items;
    QMap<QString, double> prices;
    std::optional<Mode> mode;
    std::optional<QDateTime> createdAt;

    static constexpr auto fields = std::tuple {
        json::field("id", &Sample::id, json::idText),
        json::field("note", &Sample::note),
        json::field("port", &Sample::port, json::lenientInteger),
        json::field("count", &Sample::count, json::countOrZero),
        json::field("enabled", &Sample::enabled, json::defaultFalse),
        json::field("used", &Sample::used, json::lenientMeasure),
        json::field("soft", &Sample::soft, json::softOptional<bool>),
        json::field("items", &Sample::items),
        json::field("prices", &Sample::prices),
        json::field("mode", &Sample::mode),
        json::field("createdAt", &Sample::createdAt),
    };
};

struct Prices {
    std::optional<qint64> amountRub;
    QMap<QString, QString> nameByLanguage;
    static constexpr auto fields = std::tuple {
        json::field("amountRub", &Prices::amountRub),
        json::field("nameByLanguage", &Prices::nameByLanguage),
    };
};

struct Passkey {
    qint64 id = 0;
    std::optional<QString> deviceType;
    // Keeps this record's keys as they are spelled here even when the reader turns snake case into
    // camel case.
    static constexpr bool exactKeys = true;
    static constexpr auto fields = std::tuple {
        json::field("id", &Passkey::id),
        json::field("device_type", &Passkey::deviceType),
    };
};

// Has no exactKeys of its own, so under the same option last_used_by reaches lastUsedBy while the
// passkeys inside keep device_type.
struct PasskeyList {
    QList<Passkey> passkeys;
    std::optional<QString> lastUsedBy;
    static constexpr auto fields = std::tuple {
        json::field("passkeys", &PasskeyList::passkeys),
        json::field("lastUsedBy", &PasskeyList::lastUsedBy),
    };
};

// Read in another order than its members stand in.
struct Rearranged {
    std::optional<QString> zeta;
    QString alpha;
    QList<Rearranged> children;
    std::optional<Inner> inner;
    qint64 middle = 0;
    // The tuple starts with alpha and the members with zeta, so written text shows which of the
    // two orders was followed.
    static constexpr auto fields = std::tuple {
        json::field("alpha", &Rearranged::alpha),
        json::field("middle", &Rearranged::middle, json::countOrZero),
        json::field("inner", &Rearranged::inner),
        json::field("children", &Rearranged::children),
        json::field("zeta", &Rearranged::zeta),
    };
};

Sample read(const char* text, json::ReadOptions options = {})
{
    return json::decode<Sample>(QByteArray(text), options);
}

} // namespace

TEST(JsonRules, LenientFieldsTakeWhatTheyCanAndLeaveTheRestAbsent)
{
    struct Case {
        const char* port;
        std::optional<qint64> expected;
    };
    // Text counts as a number only when it is a whole one with at most a sign before it: "+443"
    // gives 443, but a space, a fraction or an exponent gives nothing. The last case has twenty
    // digits, more than a qint64 holds, and is left absent too.
    for (const auto& [port, expected] : {Case {"443", 443}, Case {"\"+443\"", 443}, Case {"\"-5\"", -5},
             Case {"\" 443\"", {}}, Case {"\"4 43\"", {}}, Case {"\"\"", {}}, Case {"\"+\"", {}}, Case {"4.5", {}},
             Case {"\"1e3\"", {}}, Case {"null", {}}, Case {"true", {}}, Case {"\"99999999999999999999\"", {}}}) {
        const QByteArray text = "{\"id\":1,\"items\":[],\"prices\":{},\"port\":" + QByteArray(port) + "}";
        EXPECT_EQ(json::decode<Sample>(text).port, expected) << port;
    }
}

TEST(JsonRules, MeasuresRoundHalvesAwayFromZero)
{
    struct Case {
        const char* used;
        std::optional<qint64> expected;
    };
    // The halves tell the rounding rules apart: to even, 2.5 would become 2, and always upward,
    // -2.5 would become -2. 1e300 does not fit a qint64 and is left absent.
    for (const auto& [used, expected] : {Case {"1536", 1536}, Case {"1535.5", 1536}, Case {"-0.5", -1}, Case {"2.5", 3},
             Case {"-2.5", -3}, Case {"\"2048\"", 2048}, Case {"\"2 GB\"", {}}, Case {"1e300", {}}}) {
        const QByteArray text = "{\"id\":\"a\",\"items\":[],\"prices\":{},\"used\":" + QByteArray(used) + "}";
        EXPECT_EQ(json::decode<Sample>(text).used, expected) << used;
    }
}

TEST(JsonRules, StrictFieldsFailTheRecordAndNameTheField)
{
    struct Case {
        const char* text;
        const char* path;
        json::DecodeError::Kind kind;
    };
    using Kind = json::DecodeError::Kind;
    // Each text breaks one field and keeps the other required ones valid, so the path can name
    // only that field. A missing key, a wrong JSON type and a value of the right type that cannot
    // be understood ("udp", a date without a time) are three different kinds.
    for (const auto& [text, path, kind] : {
             Case {R"({"items":[],"prices":{}})", "id", Kind::keyNotFound},
             Case {R"({"id":1.5,"items":[],"prices":{}})", "id", Kind::typeMismatch},
             Case {R"({"id":true,"items":[],"prices":{}})", "id", Kind::typeMismatch},
             Case {R"({"id":1,"note":5,"items":[],"prices":{}})", "note", Kind::typeMismatch},
             Case {R"({"id":1,"prices":{}})", "items", Kind::keyNotFound},
             Case {R"({"id":1,"items":[{"label":"a"},{}],"prices":{}})", "items[1].label", Kind::keyNotFound},
             Case {R"({"id":1,"items":[],"prices":{"RUB":"x"}})", "prices.RUB", Kind::typeMismatch},
             Case {R"({"id":1,"items":[],"prices":{},"mode":"udp"})", "mode", Kind::dataCorrupted},
             Case {R"({"id":1,"items":[],"prices":{},"createdAt":"2026-01-01"})", "createdAt", Kind::dataCorrupted},
             Case {R"({"id":1,"items":[],"prices":{},"createdAt":5})", "createdAt", Kind::typeMismatch},
         }) {
        try {
            read(text);
            ADD_FAILURE() << text;
        } catch (const json::DecodeError& error) {
            EXPECT_EQ(error.path(), QLatin1StringView(path)) << text;
            EXPECT_EQ(error.kind(), kind) << text;
        }
    }
}

TEST(JsonRules, SoftAndDefaultFalseFieldsNeverFail)
{
    // The text "yes" is no boolean, so enabled falls back to false, while soft stays absent and so
    // remains distinct from a false that was sent. The missing count reads as 0.
    const Sample sample = read(R"({"id":"x","enabled":"yes","soft":"true","items":[],"prices":{}})");
    EXPECT_FALSE(sample.enabled);
    EXPECT_FALSE(sample.soft.has_value());
    EXPECT_EQ(sample.count, 0);
}

TEST(JsonRules, SnakeCaseKeysReachFieldsButMapKeysStayAsSent)
{
    const auto prices
        = json::decode<Prices>(QByteArray(R"({"amount_rub":990,"name_by_language":{"en_US":"Month","ru_RU":"Месяц"}})"),
            {.snakeCaseKeys = true});
    EXPECT_EQ(prices.amountRub, 990);
    // The map's keys are data, not field names: under the key rule en_US would have become enUs.
    EXPECT_EQ(prices.nameByLanguage.keys(), QStringList({u"en_US"_s, u"ru_RU"_s}));
}

TEST(JsonRules, ARecordWithKeysOfItsOwnIgnoresTheKeyRule)
{
    const auto list = json::decode<PasskeyList>(
        QByteArray(R"({"passkeys":[{"id":1,"device_type":"a"},{"id":2,"deviceType":"b"}],"last_used_by":"x"})"),
        {.snakeCaseKeys = true});
    EXPECT_EQ(list.passkeys[0].deviceType, u"a"_s);
    // The second entry sends deviceType, which does not match the exact key device_type; the field
    // is optional, so it is absent and the record still reads.
    EXPECT_EQ(list.passkeys[1].deviceType, std::nullopt);
    EXPECT_EQ(list.lastUsedBy, u"x"_s);
}

TEST(JsonRules, CamelCaseFromSnakeCase)
{
    // Underscores at either end stay and those between words go, with the next word capitalized:
    // _private_key_ becomes _privateKey_. A key in capitals is lowered first (PING_MS to pingMs),
    // but one without underscores keeps its case.
    for (const auto& [key, expected] :
        {std::pair {"country_code", "countryCode"}, {"countryCode", "countryCode"}, {"_private_key_", "_privateKey_"},
            {"ip_address", "ipAddress"}, {"PING_MS", "pingMs"}, {"a__b", "aB"}, {"___", "___"}, {"single", "single"}})
        EXPECT_EQ(json::camelCaseFromSnakeCase(QString::fromLatin1(key)), QString::fromLatin1(expected)) << key;
}

TEST(JsonRules, WhatIsWrittenReadsBackEqual)
{
    Sample sample = read(R"({"id":42,"note":"n","port":"8443","count":"3","enabled":true,"used":7,"soft":false,
        "items":[{"label":"a"}],"prices":{"USD":1.5},"mode":"tcp","createdAt":"2026-03-01T10:00:00.250Z"})");
    const QJsonObject written = json::encodeObject(sample);
    // The id came as the number 42 and is held as text, so it is written as text.
    EXPECT_TRUE(written.value(u"id"_s).isString());
    EXPECT_FALSE(written.contains(u"missing"_s));
    const Sample again = json::decode<Sample>(QJsonValue(written));
    EXPECT_EQ(again.id, u"42"_s);
    EXPECT_EQ(again.port, 8443);
    EXPECT_EQ(again.count, 3);
    EXPECT_EQ(again.mode, Mode::tcp);
    EXPECT_EQ(again.createdAt, sample.createdAt);
    EXPECT_EQ(again.items.front().label, u"a"_s);
    // Compares every field that is written at once, including those not checked singly above.
    EXPECT_EQ(json::compact(QJsonValue(written)), json::compact(json::encode(again)));
}

TEST(JsonRules, RecordsAreWrittenWithTheirKeysInMemberOrder)
{
    Rearranged child;
    child.zeta = u"z"_s;
    child.alpha = u"b"_s;
    child.middle = 2;
    Rearranged parent;
    parent.alpha = u"a"_s;
    parent.children = {child};
    parent.inner = Inner {u"in"_s};
    parent.middle = 1;
    const QByteArray text = json::write(parent);
    // The child has no inner and the parent no zeta, and neither key is written, whereas the
    // child's empty list is written as [].
    EXPECT_EQ(text,
        R"({"alpha":"a","children":[{"zeta":"z","alpha":"b","children":[],"middle":2}],)"
        R"("inner":{"label":"in"},"middle":1})");
    // A QJsonObject keeps its keys sorted, so both sides come out in the same order and only the
    // content is compared.
    EXPECT_EQ(json::compact(json::parse(text)), json::compact(json::encode(parent)));

    // The lenient rules, lists, maps and dates write what they always wrote, only in member order.
    const Sample sample = read(R"({"id":42,"port":"8443","count":"3","used":7,"items":[{"label":"a"}],
        "prices":{"USD":1.5,"EUR":2},"mode":"tcp","createdAt":"2026-03-01T10:00:00.250Z"})");
    // The absent note and soft leave no key, but enabled, which was not sent either, is written as
    // its default false. EUR comes before USD because a QMap is ordered by key, not by arrival.
    EXPECT_EQ(json::write(sample),
        R"({"id":"42","port":8443,"count":3,"enabled":false,"used":7,)"
        R"("items":[{"label":"a"}],"prices":{"EUR":2,"USD":1.5},"mode":"tcp",)"
        R"("createdAt":"2026-03-01T10:00:00.250Z"})");
    EXPECT_EQ(json::write(QList<Inner> {}), "[]");
    // With no key around it to leave out, an empty optional has to be written as null.
    EXPECT_EQ(json::write(std::optional<Inner>()), "null");
}

TEST(JsonRules, TextThatIsNotJsonFailsAsCorruptedData)
{
    // In the last three a complete value comes first, so the parser must also refuse whatever
    // follows it.
    for (const char* text : {"", "{", "{\"id\":1}garbage", "1,2", "[1],[2]"})
        EXPECT_THROW(json::parse(QByteArray(text)), json::DecodeError) << text;
    // A lone string is a whole document; the root need not be an object or a list.
    EXPECT_EQ(json::parse("\"bare\"").toString(), u"bare"_s);
}
