/*
 * Both header lookups share one linear search; a missing header yields nullopt, which callers can
 * tell from one that is present with an empty value.
 */
#include "sandbox/service/Exchange.h"

namespace tavik::sandbox {

namespace {
std::optional<QByteArray> find(const QList<Header>& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}
} // namespace

std::optional<QByteArray> Request::header(QByteArrayView name) const
{
    return find(headers, name);
}

std::optional<QByteArray> Reply::header(QByteArrayView name) const
{
    return find(headers, name);
}

} // namespace tavik::sandbox
