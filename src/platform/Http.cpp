/*
 * Makes and recognises errors of the URL domain, and edits and searches header lists without
 * regard to letter case.
 */
#include "platform/Http.h"

namespace tavik {

Error urlError(URLError code, QString description)
{
    return Error(urlErrorDomain, qint64(code), std::move(description));
}

std::optional<URLError> urlErrorCode(const Error& error)
{
    if (error.domain() != urlErrorDomain)
        return std::nullopt;
    // The cast checks nothing: a code without an enumerator, such as -1019, comes back as an
    // unnamed value.
    return URLError(error.code());
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Clears every spelling and duplicate first, so exactly one remains, at the end of the list.
    removeHeader(name);
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray& name)
{
    headers.removeIf([&](const HttpHeader& each) { return each.name.compare(name, Qt::CaseInsensitive) == 0; });
}

namespace {
std::optional<QByteArray> find(const QList<HttpHeader>& headers, const QByteArray& name)
{
    // Of repeated headers only the first is returned.
    for (const HttpHeader& each : headers)
        if (each.name.compare(name, Qt::CaseInsensitive) == 0)
            return each.value;
    return std::nullopt;
}
} // namespace

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const
{
    return find(headers, name);
}

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const
{
    return find(headers, name);
}

} // namespace tavik
