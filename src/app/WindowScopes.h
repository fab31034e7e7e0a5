// What the window's two screens are made of, and for how long: a sign-in screen model for each showing of the
// sign-in screen, and an account scope for each signed-in account, from its sign-in to its sign-out. The root's
// signed-in flag decides which of the two there is. What has ended goes once no screen shows it any more: a screen
// that fades out keeps what it shows until it has gone, and what no screen shows goes right after the change that
// ended it, never inside it, since that change may come from the very object that goes.
//
// Whatever outlives the window and acts for the signed-in account (the menu-bar item) reaches it through account()
// and accountChanged(), and finds nothing while nobody is signed in.
#pragma once

#include "app/AccountScope.h"
#include "app/RootModel.h"
#include "screens/signin/LoginModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavik {

class WindowScopes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // The sign-in screen's model while signed out; none while signed in.
    Q_PROPERTY(tavik::LoginModel* signIn READ signIn NOTIFY signInChanged)
    // The signed-in account's scope; none while signed out.
    Q_PROPERTY(tavik::AccountScope* account READ account NOTIFY accountChanged)

public:
    struct Makers {
        std::function<std::unique_ptr<LoginModel>()> signIn;
        std::function<std::unique_ptr<AccountScope>()> account;
    };

    WindowScopes(RootModel& root, Makers makers, QObject* parent = nullptr);
    ~WindowScopes() override;

    LoginModel* signIn() const { return static_cast<LoginModel*>(m_signIn.object.get()); }
    AccountScope* account() const { return static_cast<AccountScope*>(m_account.object.get()); }

    // The screen made to show the sign-in model or the account scope: once that has ended, it goes with the screen.
    Q_INVOKABLE void shownIn(QObject* shown, QObject* screen);

Q_SIGNALS:
    void signInChanged();
    void accountChanged();

private:
    struct Held {
        std::unique_ptr<QObject> object;
        QPointer<QObject> screen;
    };

    void follow();
    void end(Held& held);
    void dropSoon(const QObject* ended);

    RootModel& m_root;
    Makers m_makers;
    Held m_signIn;
    Held m_account;
    // Ended, and waiting for their screens to go.
    std::vector<Held> m_ended;
};

} // namespace tavik
