// A second process for the platform tests, told what to do by its arguments:
//   write STORE            stores every sample value
//   verify STORE           exits 0 when the store holds every sample value, type and all
//   count STORE NAME N     N times: one increment of "counter" through update(), and one key NAME.i of its own
//   churn STORE            rewrites one large record again and again, printing each number once it is written
//   keychain               asks the keychain for an account in every way and prints each answer
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/linux/SqliteKeyValueStore.h"
#include "platform/probe/Samples.h"

#include <QCoreApplication>

#include <cstdio>
#include <signal.h>
#include <sys/prctl.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

int count(KeyValueStore& store, const QString& name, int times)
{
    for (int i = 0; i < times; ++i) {
        store.update(u"counter"_s,
            [](const std::optional<QVariant>& current) { return QVariant(current ? current->toLongLong() + 1 : 1); });
        if (!store.setValue(u"%1.%2"_s.arg(name).arg(i), qint64(i)))
            return 1;
    }
    return 0;
}

int churn(KeyValueStore& store)
{
    // Bounded, and ended with the test that started it even if that test dies first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (qint64 number = 1; number <= 100000; ++number) {
        if (!store.setValue(u"record"_s, test::churnRecord(number)))
            return 1;
        std::printf("%lld\n", static_cast<long long>(number));
        std::fflush(stdout);
    }
    return 0;
}

const char* statusName(Keychain::Status status)
{
    switch (status) {
    case Keychain::Status::ok:
        return "ok";
    case Keychain::Status::notFound:
        return "notFound";
    case Keychain::Status::duplicate:
        return "duplicate";
    case Keychain::Status::unavailable:
        return "unavailable";
    }
    return "?";
}

int askKeychain()
{
    SecretServiceKeychain keychain;
    const QString account = u"probe"_s;
    std::printf("read %s\n", statusName(keychain.read(account).status));
    std::printf("add %s\n", statusName(keychain.add(account, "secret")));
    std::printf("update %s\n", statusName(keychain.update(account, "secret")));
    std::printf("remove %s\n", statusName(keychain.remove(account)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    const QString verb = arguments.value(0);
    if (verb == u"keychain"_s)
        return askKeychain();
    const auto store = SqliteKeyValueStore::open(arguments.value(1));
    if (!store)
        return 2;
    const QVariantMap samples = test::sampleValues();
    if (verb == u"write"_s) {
        for (auto it = samples.begin(); it != samples.end(); ++it) {
            if (!store->setValue(it.key(), it.value()))
                return 1;
        }
        return 0;
    }
    if (verb == u"verify"_s) {
        int wrong = 0;
        for (auto it = samples.begin(); it != samples.end(); ++it) {
            const auto stored = store->value(it.key());
            if (!stored || !test::identical(*stored, it.value())) {
                std::fprintf(stderr, "differs: %s\n", qPrintable(it.key()));
                ++wrong;
            }
        }
        return wrong == 0 ? 0 : 1;
    }
    if (verb == u"count"_s)
        return count(*store, arguments.value(2), arguments.value(3).toInt());
    if (verb == u"churn"_s)
        return churn(*store);
    return 2;
}
