// The profile's models over the whole session: the stand-in service called directly under the virtual clock, a
// scripted tunnel and the real VPN manager, with a signed-in account on a trial.
#pragma once

#include "access/RemoteAppConfigStore.h"
#include "base/Localization.h"
#include "screens/profile/PlanPickerModel.h"
#include "screens/profile/ProfileModel.h"
#include "screens/profile/PurchaseFlowStore.h"
#include "support/FakeDesktop.h"
#include "vpn/ManagerFixture.h"

#include <QJsonDocument>

#include <memory>
#include <ostream>

// Texts in a failed expectation read as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tavik::test {

struct ProfileWorld : SessionWorld {
    ProfileWorld()
    {
        manager.start();
        pass(std::chrono::seconds(1));
        QObject::connect(&notifications, &Notifications::refreshProfile, [this] { ++refreshes; });
    }

    void signIn(const QString& address = QStringLiteral("profile@tavik.test"))
    {
        email = address;
        signInAs(address);
        drive(remoteConfig.refresh());
    }
    // Signs in to an account the service already has, with its password.
    void signInWithPassword(const QString& address, const QString& password)
    {
        email = address;
        drive(api.login(address, password));
        drive(catalogue.refresh());
        drive(remoteConfig.refresh());
    }
    sandbox::Account& account() { return *service.accounts().byEmail(email); }
    bool signedIn() { return keychain.read(KeychainManager::kAuthToken).has_value(); }

    ProfileModel& makeProfile(SignInMethodsModel::Identity identity = {})
    {
        profile = std::make_unique<ProfileModel>(
            ProfileModel::Services {api, manager, remoteConfig, flow, preferences, notifications, urls, device, clock},
            ProfileModel::Settings {QStringLiteral("@relay.tavik.test")}, std::move(identity));
        return *profile;
    }
    PlanPickerModel& makePlans()
    {
        plans
            = std::make_unique<PlanPickerModel>(PlanPickerModel::Services {api, flow, urls, device, notifications, log},
                PlanPickerModel::Addresses {
                    QStringLiteral("https://tavik.test/pay/"), QStringLiteral("https://tavik.test")});
        return *plans;
    }

    // Runs the event loop under the moving clock until the condition holds; false when it never does.
    bool settle(const std::function<bool()>& done, Duration within = std::chrono::seconds(30))
    {
        for (Duration passed {0}; passed < within; passed += std::chrono::milliseconds(50)) {
            if (done())
                return true;
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(50));
        }
        return done();
    }

    // The user's browser on a page the application opened.
    sandbox::Reply visit(const QUrl& page)
    {
        sandbox::Request request;
        request.method = "GET";
        request.url = page;
        return service.handle(request);
    }
    // The reply the endpoint gives next, in place of its work.
    void answerNext(const QByteArray& method, const QString& path, const QJsonObject& reply)
    {
        service.fail({method, path}, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact), 1);
    }

    QString email;
    RemoteAppConfigStore remoteConfig {api, group};
    PurchaseFlowStore flow {remoteConfig, notifications, clock};
    FakeUrlOpener urls;
    int refreshes = 0;
    std::unique_ptr<ProfileModel> profile;
    std::unique_ptr<PlanPickerModel> plans;
};

} // namespace tavik::test
