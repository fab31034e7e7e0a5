// How the account sheets read a reply and a failure, and write what they show. A reply that says it did not succeed
// is a refusal like any other, told in the service's own words when it gave some.
#pragma once

#include "base/Error.h"
#include "base/Task.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tavik::sheet {

// The text of a failure: the service's own for its errors, a fixed one for anything else.
QString failureText(const std::exception& error);
// The text of a reply with "success" false: its message, or a fixed text when it has none.
QString refusalText(const QString& message);
inline QString refusalText(const std::optional<QString>& message)
{
    return refusalText(message.value_or(QString()));
}

// A sheet's request, awaited while the sheet shows that it is loading: whether the service took it; when it did
// not, `error` says why. A cancelled request ends the loading and stays cancelled.
template <typename Reply> Task<bool> send(Task<Reply> request, QString& error, std::function<void(bool)> setLoading)
{
    error.clear();
    setLoading(true);
    bool taken = false;
    try {
        const Reply reply = co_await std::move(request);
        taken = reply.success;
        if (!taken)
            error = refusalText(reply.message);
    } catch (const Cancelled&) {
        setLoading(false);
        throw;
    } catch (const std::exception& failure) {
        error = failureText(failure);
    }
    setLoading(false);
    co_return taken;
}

// A day as the locale writes it in full, without the weekday, which reads badly after "until" in most languages.
QString longDay(const QLocale& locale, QDate day);

} // namespace tavik::sheet
