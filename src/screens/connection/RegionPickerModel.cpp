/*
 * Serves a fixed array of regions as a flat Qt list model in which a row number is a position in
 * that array. The one thing that changes is the marked region, held as an optional. Setting it
 * notifies the views, and the selection roles and the selected row are worked out from it on
 * demand.
 */
#include "screens/connection/RegionPickerModel.h"

#include "base/Localization.h"

namespace tavik {

namespace {

constexpr auto regions = allCases<DirectRoutingRegion>();

} // namespace

RegionPickerModel::RegionPickerModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int RegionPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(regions.size());
}

std::optional<DirectRoutingRegion> RegionPickerModel::regionAt(int row)
{
    if (row < 0 || row >= int(regions.size()))
        return std::nullopt;
    return regions[std::size_t(row)];
}

QVariant RegionPickerModel::data(const QModelIndex& index, int role) const
{
    const std::optional<DirectRoutingRegion> region = regionAt(index.row());
    if (!index.isValid() || !region)
        return {};
    const QString name = localized(regionNameKey(*region));
    const bool selected = m_selected == region;
    switch (role) {
    case codeRole:
        return rawValue(*region);
    case nameRole:
    case Qt::DisplayRole:
        return name;
    case selectedRole:
        return selected;
    case accessibleNameRole:
        return selected ? localized("routing.picker.selected_accessibility").arg(name) : name;
    default:
        return {};
    }
}

QHash<int, QByteArray> RegionPickerModel::roleNames() const
{
    return {{codeRole, "code"}, {nameRole, "name"}, {selectedRole, "selected"}, {accessibleNameRole, "accessibleName"}};
}

void RegionPickerModel::setSelectedRegion(std::optional<DirectRoutingRegion> region)
{
    if (region == m_selected)
        return;
    m_selected = region;
    // The mark is stored first because views may read the roles back during this signal. The whole
    // range is named, which covers both the row losing the mark and the one gaining it.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {selectedRole, accessibleNameRole});
    Q_EMIT selectedRowChanged();
}

int RegionPickerModel::selectedRow() const
{
    // A row in range has a region, so with nothing marked no row compares equal and the result is
    // -1.
    for (int row = 0; row < rowCount(); ++row)
        if (regionAt(row) == m_selected)
            return row;
    return -1;
}

} // namespace tavik
