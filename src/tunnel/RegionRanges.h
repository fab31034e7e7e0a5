// The IPv4 address blocks of the countries that direct routing can send around the tunnel. The build turns a country
// address data set into one compact file beside the service; a file of the same form in the user's configuration
// folder replaces the blocks of the countries it names. The service puts the blocks in place of the core's own
// country lists ("geoip:ru"), which need geo data that not every core ships: in the direct route it adds itself and
// in the routing rules of a configuration from the service alike.
//
// The file, one line each, blank lines and lines starting with "#" aside:
//     version 2.3.2026061719
//     RU 2.56.88.0/21 2.57.0.0/20 …
// Only IPv4: the tunnel takes no IPv6, so no IPv6 packet ever meets the core's rules.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavik::tunnel {

struct RegionRanges {
    // The data set's version; empty when there is none.
    QString version;
    // By upper-case country code, the blocks in CIDR form.
    QHash<QString, QStringList> blocks;
    // The codes whose blocks a replacement gave.
    QSet<QString> replaced;
    // Why the installed file or the replacement could not be read; empty when both could or neither is there.
    QString problem;

    bool has(const QString& code) const { return blocks.contains(code.toUpper()); }
};

// The fewest CIDR blocks that cover first to last, both included, in address order.
QStringList cidrBlocks(quint32 first, quint32 last);

// The compact file for the codes from the data set's IPv4 ranges, lines of "first,last,CODE" in dotted form. Ranges of
// one country that touch or overlap are joined first. Codes the data set does not name get no line. None when a line
// of a named code cannot be read.
std::optional<QByteArray> convertCountryRanges(QByteArrayView csv, const QStringList& codes, const QString& version);

// The blocks of a compact file; none when any line is not of its form.
std::optional<RegionRanges> parseRegionRanges(QByteArrayView text);

// The installed file's blocks with those of the replacement put over them, country by country. A file that is
// missing counts as empty; one that cannot be read is left out and said in problem.
RegionRanges readRegionRanges(const QString& installedPath, const QString& replacementPath);

// The configuration with every "geoip:CODE" of its rules' "ip" and "source" lists replaced by the blocks of that
// code, for the codes that the ranges hold. Other entries ("geoip:!ru", "geoip:private", …) stay as they were. Sets
// replaced to the number of entries replaced.
QJsonObject withRegionRanges(const QJsonObject& configuration, const RegionRanges& ranges, int* replaced = nullptr);

} // namespace tavik::tunnel
