/*
 * Answers notification requests at once from the members a test sets, throwing where an error is
 * set or the device token is missing.
 */
#include "support/FakeDesktop.h"

using namespace Qt::StringLiterals;

namespace tavik::test {

Task<bool> FakeUserNotifications::requestAuthorization()
{
    if (failure)
        throw *failure;
    co_return authorised;
}

Task<QByteArray> FakeUserNotifications::registerForRemoteNotifications()
{
    if (!deviceToken)
        throw Error(errorDomain.toString(), pushUnavailable, u"This system has no push notification service"_s);
    co_return *deviceToken;
}

Task<> FakeUserNotifications::show(QString identifier, Content content)
{
    if (failure)
        throw *failure;
    // Recorded before the signal, so that a slot on presented() already finds it in shown.
    shown.append({identifier, content});
    Q_EMIT presented(content.payload);
    co_return;
}

} // namespace tavik::test
