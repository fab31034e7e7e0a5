// tavik-region-ranges CSV OUTPUT VERSION: the build's converter of the country address data set. It reads the data
// set's IPv4 ranges (lines of "first,last,CODE") and writes the compact ranges file of the direct-routing regions,
// through a file beside OUTPUT that takes its place only once it is whole.
#include "models/DirectRoutingRegion.h"
#include "tunnel/RegionRanges.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

using namespace tavik;

int main(int argc, char** argv)
{
    QTextStream errors(stderr);
    if (argc != 4) {
        errors << "usage: tavik-region-ranges CSV OUTPUT VERSION\n";
        return 2;
    }
    QFile csv(QString::fromLocal8Bit(argv[1]));
    if (!csv.open(QIODevice::ReadOnly)) {
        errors << "cannot read " << csv.fileName() << '\n';
        return 1;
    }
    QStringList codes;
    for (const DirectRoutingRegion region : allCases<DirectRoutingRegion>())
        codes.append(rawValue(region));
    const std::optional<QByteArray> converted
        = tunnel::convertCountryRanges(csv.readAll(), codes, QString::fromLocal8Bit(argv[3]));
    if (!converted) {
        errors << "the ranges of " << csv.fileName() << " cannot be read\n";
        return 1;
    }
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(*converted) != converted->size() || !output.commit()) {
        errors << "cannot write " << output.fileName() << '\n';
        return 1;
    }
    return 0;
}
