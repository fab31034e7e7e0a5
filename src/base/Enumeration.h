// Enumerations whose raw texts (UTF-8) are their stored and wire form. A type opts in by specialising EnumerationCases
// with its cases and texts in declaration order.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tavik {

template <typename E> struct EnumerationCases;

template <typename E>
concept Enumeration = requires { EnumerationCases<E>::cases; };

template <Enumeration E> constexpr auto allCases()
{
    constexpr auto& table = EnumerationCases<E>::cases;
    std::array<E, table.size()> cases {};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].first;
    return cases;
}

template <Enumeration E> QString rawValue(E value)
{
    for (const auto& [each, text] : EnumerationCases<E>::cases)
        if (each == value)
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
    return {};
}

// Exact match, letter case included.
template <Enumeration E> std::optional<E> fromRawValue(QStringView text)
{
    for (const auto& [each, raw] : EnumerationCases<E>::cases)
        if (text == QString::fromUtf8(raw.data(), qsizetype(raw.size())))
            return each;
    return std::nullopt;
}

// A stored text that matches no case falls back to the given one.
template <Enumeration E> E fromRawValue(QStringView text, E fallback)
{
    return fromRawValue<E>(text).value_or(fallback);
}

} // namespace tavik
