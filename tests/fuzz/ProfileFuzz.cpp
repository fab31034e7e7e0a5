// The profile over a sequence of the service's replies: the account, its subscription and traffic, the week's
// statistics, the avatar and the remote configuration, loaded again and again. Whatever the replies hold, the
// profile's every text, figure and list can be read, and nothing crashes.
#include "FuzzInput.h"
#include "FuzzSession.h"
#include "access/RemoteAppConfigStore.h"
#include "base/Localization.h"
#include "screens/profile/ProfileModel.h"
#include "screens/profile/PurchaseFlowStore.h"
#include "support/FakeDesktop.h"

#include <QMetaProperty>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Profile : fuzz::SignedInSession {
    Localization english {Language::english};
    RemoteAppConfigStore remoteConfig {api, group};
    PurchaseFlowStore flow {remoteConfig, notifications, clock};
    test::FakeUrlOpener urls;
    ProfileModel profile {{api, manager, remoteConfig, flow, preferences, notifications, urls, device, clock},
        {u"@relay.tavik.test"_s}, {}};
};

// Reads every property, as the screen's bindings do.
void readAll(const QObject& object)
{
    const QMetaObject& meta = *object.metaObject();
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        Q_UNUSED(meta.property(i).read(&object));
}

void browse(fuzz::Input input)
{
    Profile world;
    world.profile.appeared();
    for (const QByteArray& reply : input.sequence(8)) {
        fuzz::Input step(reply);
        const int action = step.choice(4);
        const QByteArray body = step.rest();
        // The profile, the statistics, the avatar and the configuration all get this reply.
        world.answerEverythingWith(body);
        switch (action) {
        case 0:
            world.await(world.profile.loadProfile());
            break;
        case 1:
            world.profile.reload();
            break;
        case 2:
            world.await(world.remoteConfig.refresh());
            break;
        default:
            world.profile.appeared();
            break;
        }
        world.pass(std::chrono::seconds(2), std::chrono::milliseconds(250));
        readAll(world.profile);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    browse(fuzz::Input(data, size));
    fuzz::settle();
    return 0;
}
