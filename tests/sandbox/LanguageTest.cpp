/*
 * Checks which language the service picks for a request and that its texts follow that choice. The
 * first test calls requestedLanguage() alone on a table of headers and paths. The other two send
 * requests through handle() and read the message out of the reply, for ordinary refusals, a
 * success message and injected failures. asking() builds a request without a token or a body, so
 * tests that need a POST set the method and body themselves.
 */
#include "ServiceFixture.h"

using namespace tavik;
using namespace tavik::sandbox;
using namespace tavik::sandbox::test;

namespace {

Request asking(const QByteArray& acceptLanguage, const QString& path = u"/auth/login"_s)
{
    Request request;
    request.url = QUrl(u"https://api.tavik.test/api/v2"_s + path);
    // A null array, as {} gives, sends no header at all; an empty but non-null one would send an
    // empty header.
    if (!acceptLanguage.isNull())
        request.headers.append(Header {"Accept-Language", acceptLanguage});
    return request;
}

QString errorMessage(const Reply& reply)
{
    // A reply without this error shape gives an empty string, since missing JSON values turn into
    // empty objects and strings.
    return QJsonDocument::fromJson(reply.body).object().value(u"error"_s).toObject().value(u"message"_s).toString();
}

bool isRussian(const QString& text)
{
    // One Cyrillic letter is enough, and an empty text counts as not Russian, so callers check for
    // emptiness separately.
    return std::ranges::any_of(text, [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

} // namespace

TEST(StandInLanguage, FollowsWhatTheRequestAsksFor)
{
    struct Case {
        QByteArray acceptLanguage;
        QString path;
        Language expected;
    };
    // A missing weight counts as 1, so ru-RU beats en-GB at 0.9, and EN-us at 0.8 beats ru at 0.2
    // whatever its letter case. Languages other than the two are passed over: de-DE leaves ru at
    // 0.7 ahead of en at 0.3. A lang item in the query overrides the header.
    for (const auto& [header, path, expected] : {
             Case {{}, u"/auth/login"_s, Language::russian},
             Case {"en", u"/auth/login"_s, Language::english},
             Case {"ru", u"/auth/login"_s, Language::russian},
             Case {"ru-RU,en,*", u"/auth/login"_s, Language::russian},
             Case {"en,*", u"/auth/login"_s, Language::english},
             Case {"en-GB;q=0.9, ru-RU", u"/auth/login"_s, Language::russian},
             Case {"ru;q=0.2,EN-us;q=0.8", u"/auth/login"_s, Language::english},
             Case {"de-DE,ru;q=0.7,en;q=0.3", u"/auth/login"_s, Language::russian},
             Case {"fr-FR,*;q=0.5", u"/auth/login"_s, Language::english},
             Case {"uk", u"/auth/login"_s, Language::russian},
             Case {"ru, en;q=0", u"/auth/login"_s, Language::russian},
             Case {"russian", u"/auth/login"_s, Language::russian},
             Case {"en", u"/servers/countries?lang=ru"_s, Language::russian},
             Case {"ru", u"/version/check?lang=en"_s, Language::english},
         })
        EXPECT_EQ(requestedLanguage(asking(header, path)), expected) << header.constData() << " " << path.toStdString();
}

TEST_F(ServiceTest, AnswersInTheLanguageOfTheRequest)
{
    signUp(u"lang@tavik.test"_s);
    // The account exists with another password, so the refusal is about the password in both
    // languages.
    const auto wrongPassword = [this](const QByteArray& language) {
        Request request = asking(language);
        request.method = "POST";
        request.headers.append(Header {"Content-Type", "application/json"});
        request.body = R"({"email":"lang@tavik.test","password":"not the one"})";
        return service.handle(request);
    };
    EXPECT_EQ(errorMessage(wrongPassword("en-US,en;q=0.9")), u"Wrong e-mail or password"_s);
    EXPECT_EQ(errorMessage(wrongPassword("ru-RU,en,*")), u"Неверный адрес или пароль"_s);

    // A refusal before any endpoint runs, and one from a field of the body.
    EXPECT_EQ(errorMessage(service.handle(asking("en", u"/user/profile"_s))), u"Sign-in required"_s);
    Request blank = asking("en", u"/auth/resend-code"_s);
    blank.method = "POST";
    // A number where a string belongs makes the service name the field in its refusal.
    blank.body = R"({"email":42})";
    EXPECT_EQ(errorMessage(service.handle(blank)), u"The field email must be a string"_s);

    // A message of success.
    Request reset = asking("en", u"/auth/password-reset/request"_s);
    reset.method = "POST";
    reset.body = R"({"email":"lang@tavik.test"})";
    const QString resetMessage = json(service.handle(reset)).value(u"message"_s).toString();
    EXPECT_FALSE(resetMessage.isEmpty());
    // The wording is left open here; what counts is that it holds no Cyrillic.
    EXPECT_FALSE(isRussian(resetMessage)) << resetMessage.toStdString();
}

TEST_F(ServiceTest, WordsAFailureItIsAskedForAsTheServiceWouldWordIt)
{
    const Endpoint profile {"GET", u"/user/profile"_s};
    // Each fault serves exactly two requests, the English and the Russian one, so it is used up
    // before the next status is armed. No token is sent, so getting, say, 503 instead of 401 also
    // shows that the fault comes before the sign-in check.
    for (const int status : {400, 401, 403, 404, 409, 422, 429, 500, 502, 503, 418}) {
        service.fail(profile, status, {}, 2);
        const Reply english = service.handle(asking("en", u"/user/profile"_s));
        const Reply russian = service.handle(asking("ru", u"/user/profile"_s));
        EXPECT_EQ(english.status, status);
        const QString englishText = errorMessage(english);
        const QString russianText = errorMessage(russian);
        EXPECT_FALSE(englishText.isEmpty()) << status;
        EXPECT_FALSE(isRussian(englishText)) << status << " " << englishText.toStdString();
        EXPECT_TRUE(isRussian(russianText)) << status << " " << russianText.toStdString();
        // These texts reach the app's users, so neither language may let slip that the service is
        // a test one.
        for (const QString& text : {englishText, russianText}) {
            EXPECT_FALSE(text.contains(u"тест"_s, Qt::CaseInsensitive) || text.contains(u"test"_s, Qt::CaseInsensitive)
                || text.contains(u"sandbox"_s, Qt::CaseInsensitive))
                << status << " " << text.toStdString();
        }
        EXPECT_FALSE(errorCode(english).contains(u"SANDBOX"_s)) << status;
    }
}
