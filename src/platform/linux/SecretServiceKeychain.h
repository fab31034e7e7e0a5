// The keychain over the desktop's Secret Service (libsecret). Each item carries the attributes application=tavik and
// account=NAME, and service=NAME where one is given, and is found by the first two alone; new items go to the default
// collection, labelled "Tavik VPN: NAME".
//
// A locked collection or item, or no Secret Service at all, answers unavailable and changes nothing. The keychain
// never asks the user to unlock: a call that would bring up a prompt is refused instead, so none waits on a person.
#pragma once

#include "platform/Keychain.h"

#include <future>
#include <memory>

namespace tavik {

class SecretServiceKeychain : public Keychain {
public:
    // Starts reaching the service on a worker: the first read comes early, on the window's thread, and would
    // otherwise wait there for the session's key exchange.
    SecretServiceKeychain();
    ~SecretServiceKeychain() override;
    SecretServiceKeychain(const SecretServiceKeychain&) = delete;
    SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

    Item read(const QString& account) override;
    Status add(const QString& account, const QByteArray& data) override;
    Status addForService(const QString& account, const QByteArray& data, const QString& service) override;
    Status update(const QString& account, const QByteArray& data) override;
    Status remove(const QString& account) override;

private:
    struct Connection;
    struct Lookup;

    // A connection with a session of its own, or none when the service cannot be reached. Safe on any thread: the
    // call runs in a main context of its own.
    static std::unique_ptr<Connection> openConnection();
    Lookup find(const QString& account);
    Connection* connection();
    // Drops the connection after a failure, so that the next call reaches a service that has come back.
    void forget();

    std::unique_ptr<Connection> m_connection;
    // The first connection, on its way; taken by the first call.
    std::future<std::unique_ptr<Connection>> m_opening;
};

} // namespace tavik
