// The sheet that asks before a passkey is made or used, as the window shows it: one request at a time, answered by
// the sheet's two buttons or by Escape, and gone when the ceremony that asked is stopped.
#pragma once

#include "base/Eventually.h"
#include "platform/PasskeyConsent.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tavik {

class PasskeyConsentModel : public QObject, public PasskeyConsent {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The passkey sheet's model is made by the application's wiring")

    Q_PROPERTY(bool isAsking READ isAsking NOTIFY requestChanged)
    // Making a new passkey, rather than using the one kept.
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY requestChanged)
    Q_PROPERTY(QString relyingParty READ relyingParty NOTIFY requestChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY requestChanged)

public:
    explicit PasskeyConsentModel(QObject* parent = nullptr);
    ~PasskeyConsentModel() override;

    bool isAsking() const { return m_pending != nullptr; }
    bool isCreating() const { return m_request.kind == Request::Kind::create; }
    const QString& relyingParty() const { return m_request.relyingParty; }
    const QString& userName() const { return m_request.userName; }

    Task<bool> ask(Request request, std::stop_token stop) override;

    Q_INVOKABLE void allow() { answer(true); }
    Q_INVOKABLE void decline() { answer(false); }

Q_SIGNALS:
    void requestChanged();

private:
    void answer(bool agreed);

    Request m_request {Request::Kind::signIn, {}, {}};
    std::shared_ptr<Eventually<bool>> m_pending;
};

} // namespace tavik
