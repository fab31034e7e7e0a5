/*
 * Turns a country code into a picture resource and decides whether a server entry shows a flag or
 * a symbol; a code chosen here is checked only when flagResource looks it up.
 */
#include "design/Flags.h"

#include <QFile>

namespace tavik::design {

using namespace Qt::StringLiterals;

namespace {

// Expects lower-cased text, and lets nothing but two letters from a to z into the resource path.
bool isTwoLetterCode(const QString& code)
{
    return code.size() == 2 && code.at(0) >= u'a' && code.at(0) <= u'z' && code.at(1) >= u'a' && code.at(1) <= u'z';
}

} // namespace

QString flagResource(const QString& countryCode)
{
    const QString code = countryCode.toLower();
    if (!isTwoLetterCode(code))
        return neutralFlagResource;
    const QString resource = u":/design/flags/"_s + code + u".png"_s;
    return QFile::exists(resource) ? resource : neutralFlagResource;
}

FlagChoice chooseFlag(const std::optional<FlagServer>& server, const std::optional<QString>& countryCode)
{
    if (server && server->id == u"auto-wifi")
        return {FlagChoice::Kind::symbol, {}, u"bolt.fill"_s};
    if (server && server->id == u"auto-lte")
        return {FlagChoice::Kind::symbol, {}, u"antenna.radiowaves.left.and.right"_s};
    // A given code wins even when it is empty; the result is then a flag with an empty code, for
    // which flagResource returns the neutral one.
    const QString code = countryCode ? *countryCode : server ? server->countryCode : u"us"_s;
    return {FlagChoice::Kind::flag, code.toLower(), {}};
}

} // namespace tavik::design
