// The rows of the direct-routing region picker: every region in its fixed order, each with its flag's code, its name
// in the current language and whether it is the stored choice. The picker changes nothing itself; its owner says
// which region is marked and what a pick does.
#pragma once

#include "models/DirectRoutingRegion.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tavik {

class RegionPickerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the connection screen's model")
    // The row of the stored region; -1 without one.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)

public:
    enum Role { codeRole = Qt::UserRole + 1, nameRole, selectedRole, accessibleNameRole };

    explicit RegionPickerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::optional<DirectRoutingRegion>& selectedRegion() const { return m_selected; }
    void setSelectedRegion(std::optional<DirectRoutingRegion> region);
    int selectedRow() const;
    // A row chosen by the user; the owner hears of it through picked.
    Q_INVOKABLE void pick(int row) { Q_EMIT picked(row); }
    // The region of a row; none outside the rows.
    static std::optional<DirectRoutingRegion> regionAt(int row);

Q_SIGNALS:
    void selectedRowChanged();
    void picked(int row);

private:
    std::optional<DirectRoutingRegion> m_selected;
};

} // namespace tavik
