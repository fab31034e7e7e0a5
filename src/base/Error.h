// The one error value of the product: a domain, a code, a text for people, and what caused it.
#pragma once

#include <QString>

#include <exception>
#include <memory>

namespace tavik {

class Error : public std::exception {
public:
    Error() = default;
    Error(QString domain, qint64 code, QString description = {}, std::shared_ptr<const Error> underlying = {});

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QString& description() const { return m_description; }
    const Error* underlying() const { return m_underlying.get(); }

    Error causedBy(Error underlying) const;
    bool is(const QString& domain, qint64 code) const { return m_domain == domain && m_code == code; }

    // "domain code: description", with the underlying error after an arrow.
    QString debugText() const;
    const char* what() const noexcept override;

    friend bool operator==(const Error& a, const Error& b);

private:
    QString m_domain;
    qint64 m_code = 0;
    QString m_description;
    std::shared_ptr<const Error> m_underlying;
    mutable QByteArray m_what;
};

// Thrown by an operation whose stop token was triggered; never shown to a user.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

} // namespace tavik
