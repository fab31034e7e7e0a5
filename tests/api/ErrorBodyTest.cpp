/*
 * Checks how a failed call becomes something to show: a message and a code are taken from raw
 * reply bodies, the service's dates are parsed, and thrown errors are turned into descriptions.
 * The body and date tests are tables that pair an input with an optional result, where nullopt
 * means that nothing usable was read. The description tests keep a Localization alive while they
 * run, because some expected texts are spelled out in English.
 */
#include "api/ErrorBody.h"

#include "api/APIDate.h"
#include "api/APIError.h"
#include "base/Localization.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(ErrorBody, TakesTheServicesOwnMessageInItsOrderOfPreference)
{
    struct Case {
        const char* body;
        std::optional<QString> message;
    };
    // The rows run from the most to the least preferred source: the first entry of error.details,
    // error.message, the top-level message, error as a string, detail, then the first text under
    // errors. One entry of the wrong type spoils the whole details list, so [{"message":"d"},5]
    // falls through to "inner". A JSON object without a known key gives nothing, while a body that
    // is not an object is passed on as plain text if it is valid UTF-8.
    for (const auto& [body, message] : {
             Case {R"({"error":{"details":[{"message":"first detail"}],"message":"inner"},"message":"top"})",
                 u"first detail"_s},
             Case {R"({"error":{"details":[],"message":"inner"},"message":"top"})", u"inner"_s},
             Case {R"({"error":{"details":[{"message":"d"},5],"message":"inner"}})", u"inner"_s},
             Case {R"({"message":"top","error":"text"})", u"top"_s},
             Case {R"({"error":"text","detail":"d"})", u"text"_s},
             Case {R"({"detail":"d"})", u"d"_s},
             Case {R"({"errors":{"email":["is taken","is long"]}})", u"is taken"_s},
             Case {R"({"errors":{"email":[1]}})", std::nullopt},
             Case {R"({"other":1})", std::nullopt},
             Case {"", u""_s},
             Case {"Bad Gateway", u"Bad Gateway"_s},
             Case {"[\"array\"]", u"[\"array\"]"_s},
             Case {"\xff\xfe", std::nullopt},
         })
        EXPECT_EQ(errorMessage(QByteArray(body)), message) << body;
    // A plain-text body counts as a message up to 99 characters; at 100 it is dropped whole, not
    // shortened.
    EXPECT_EQ(errorMessage(QByteArray(100, 'x')), std::nullopt);
    EXPECT_EQ(errorMessage(QByteArray(99, 'x')), QString(99, u'x'));
}

TEST(ErrorBody, FindsTheCodeOnlyInsideTheErrorObject)
{
    EXPECT_EQ(errorCode(R"({"error":{"code":"USER_BLOCKED"}})"), u"USER_BLOCKED"_s);
    // Unlike the message, a code beside the error object instead of inside it is ignored.
    EXPECT_EQ(errorCode(R"({"code":"USER_BLOCKED"})"), std::nullopt);
    EXPECT_EQ(errorCode("<html>"), std::nullopt);
}

TEST(APIDate, ReadsBothFormsOfTheServiceAndNothingElse)
{
    const QDateTime expected(QDate(2026, 3, 1), QTime(7, 0, 0, 250), Qt::UTC);
    for (const auto& [text, result] : {
             // 10:00 at +0300 is 07:00 UTC, the same instant as the two rows below. The fraction
             // is either absent or exactly three digits, so ".25" is refused, as are a time
             // without an offset and a day that does not exist.
             std::pair {"2026-03-01T10:00:00.250+0300", std::optional(expected)},
             {"2026-03-01T07:00:00.250Z", std::optional(expected)},
             {"2026-03-01T07:00:00.250+00:00", std::optional(expected)},
             {"2026-03-01T07:00:00+0000", std::optional(expected.addMSecs(-250))},
             {"2026-03-01", std::optional<QDateTime>()},
             {"2026-03-01T07:00:00.25+0000", std::optional<QDateTime>()},
             {"2026-02-30T07:00:00+0000", std::optional<QDateTime>()},
             {"2026-03-01T07:00:00", std::optional<QDateTime>()},
         })
        EXPECT_EQ(decodeAPIDate(QString::fromLatin1(text)), result) << text;
}

TEST(APIError, ShowsTheServicesMessageOrAFixedText)
{
    Localization english(Language::english);
    EXPECT_EQ(APIError::validation(u"Email is taken"_s).errorDescription(), u"Email is taken"_s);
    EXPECT_EQ(APIError::server({}).errorDescription(), localized("api.server_error"));
    // Having no token and having one refused read the same to the user.
    EXPECT_EQ(APIError(APIError::Kind::noToken).errorDescription(),
        APIError(APIError::Kind::unauthorized).errorDescription());
    const QString network
        = APIError::network(Error(u"NSURLErrorDomain"_s, -1001, u"The request timed out."_s)).errorDescription();
    EXPECT_EQ(network, u"Network error: The request timed out."_s);
}

TEST(APIError, AConsoleLineNamesEachKindOfFailureByItsDescription)
{
    Localization english(Language::english);
    struct Case {
        const char* what;
        std::function<void()> raise;
        QString described;
    };
    for (const auto& [what, raise, described] : {
             Case {"a service error", [] { throw APIError(APIError::Kind::noToken); }, localized("api.auth_required")},
             Case {"a system error", [] { throw Error(u"NSPOSIXErrorDomain"_s, 61, u"Connection refused"_s); },
                 u"Connection refused"_s},
             Case {"a system error without a text", [] { throw Error(u"Domain"_s, 7); },
                 Error(u"Domain"_s, 7).debugText()},
             Case {"anything else", [] { throw std::runtime_error("disk full"); }, u"disk full"_s},
         }) {
        SCOPED_TRACE(what);
        // The errors are caught through their common base, so errorDescription has to find the
        // actual type behind the reference to choose between a localized text, the system's text,
        // debugText and what().
        try {
            raise();
        } catch (const std::exception& error) {
            EXPECT_EQ(errorDescription(error), described);
            EXPECT_FALSE(errorDescription(error).startsWith(u"APIError"_s));
        }
    }
}
