/*
 * Builds, prints and compares errors that form a chain through their underlying cause. Printing
 * and comparison both walk that chain recursively, and what() keeps the printed text so that the
 * pointer it returns stays valid.
 */
#include "base/Error.h"

namespace tavik {

using namespace Qt::StringLiterals;

Error::Error(QString domain, qint64 code, QString description, std::shared_ptr<const Error> underlying)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_description(std::move(description))
    , m_underlying(std::move(underlying))
{
}

Error Error::causedBy(Error underlying) const
{
    Error copy = *this;
    copy.m_underlying = std::make_shared<const Error>(std::move(underlying));
    // The copy brings along any text already built for the old cause; without clearing it, what()
    // would go on showing that.
    copy.m_what.clear();
    return copy;
}

QString Error::debugText() const
{
    QString text = m_domain + u' ' + QString::number(m_code);
    if (!m_description.isEmpty())
        text += u": "_s + m_description;
    if (m_underlying)
        text += u" ← "_s + m_underlying->debugText();
    return text;
}

const char* Error::what() const noexcept
{
    // Empty means not built yet: a built text holds at least a space and the code.
    if (m_what.isEmpty())
        m_what = debugText().toUtf8();
    return m_what.constData();
}

bool operator==(const Error& a, const Error& b)
{
    // Causes are compared by content, not by pointer, and the cached text plays no part.
    const bool sameUnderlying = (a.m_underlying == nullptr) == (b.m_underlying == nullptr)
        && (!a.m_underlying || *a.m_underlying == *b.m_underlying);
    return a.m_domain == b.m_domain && a.m_code == b.m_code && a.m_description == b.m_description && sameUnderlying;
}

} // namespace tavik
