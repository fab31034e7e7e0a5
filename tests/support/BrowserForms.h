// What a test that plays the browser needs of a sign-in: the form a page posts by itself (the providers' form_post
// answers), a visit to the application's loopback listener, and whether anything still listens at a port.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <optional>
#include <utility>

namespace tavik::test {

using namespace Qt::StringLiterals;

struct PostedForm {
    QUrl action;
    QList<std::pair<QString, QString>> fields;

    QByteArray body() const
    {
        QUrlQuery form;
        for (const auto& [name, value] : fields)
            form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return form.query(QUrl::FullyEncoded).toLatin1();
    }
    QString value(const QString& name) const
    {
        for (const auto& [key, value] : fields)
            if (key == name)
                return value;
        return {};
    }
};

inline QString unescapedHtml(const QString& text)
{
    QString plain = text;
    plain.replace(u"&quot;"_s, u"\""_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
    return plain.replace(u"&#39;"_s, u"'"_s).replace(u"&amp;"_s, u"&"_s);
}

// The page's one form that posts: its address and its hidden fields.
inline std::optional<PostedForm> postedForm(const QByteArray& page)
{
    const QString html = QString::fromUtf8(page);
    const QRegularExpressionMatch form
        = QRegularExpression(u"<form method=\"post\" action=\"([^\"]*)\">"_s).match(html);
    if (!form.hasMatch())
        return std::nullopt;
    PostedForm posted {QUrl(unescapedHtml(form.captured(1))), {}};
    auto inputs
        = QRegularExpression(u"<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">"_s).globalMatch(html);
    while (inputs.hasNext()) {
        const QRegularExpressionMatch input = inputs.next();
        posted.fields.append({unescapedHtml(input.captured(1)), unescapedHtml(input.captured(2))});
    }
    return posted;
}

struct Visit {
    // 0 when nothing answered.
    int status = 0;
    QByteArray page;
};

// A GET of the address, or a POST of the form when one is given, as the browser makes it; the event loop turns
// while it runs.
inline Visit visit(const QUrl& url, const std::optional<QByteArray>& form = std::nullopt, int timeoutMs = 10000)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (form) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = network.post(request, *form);
    } else {
        reply = network.get(request);
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!reply->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Visit visited {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->abort();
    reply->deleteLater();
    return visited;
}

// Whether anything takes a connection at the loopback port.
inline bool listensAt(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool connected = probe.waitForConnected(2000);
    probe.abort();
    return connected;
}

} // namespace tavik::test
