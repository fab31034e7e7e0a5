// Follows an item model through the changes it reports, as a view does, and tells whether what it has put together
// is what the model holds: a model that announces one change and makes another leaves a view showing wrong rows.
// Qt's own model tester checks each signal on its own; the mirror checks that, together, they add up.
#pragma once

#include "FuzzInput.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QList>
#include <QVariant>

#include <memory>

namespace tavik::fuzz {

class ModelMirror {
public:
    // A row is told apart by what these roles give, as a view would show it.
    ModelMirror(QAbstractItemModel& model, QList<int> roles)
        : m_model(model)
        , m_roles(std::move(roles))
        , m_tester(
              std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal))
    {
        m_rows = current();
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted, &m_context, [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    m_rows.insert(row, key(row));
            });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](const QModelIndex&, int first, int last) { m_rows.remove(first, last - first + 1); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_context,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                const QList<QVariant> moved = m_rows.mid(first, last - first + 1);
                m_rows.remove(first, moved.size());
                const int at = destination > first ? destination - int(moved.size()) : destination;
                for (int i = 0; i < moved.size(); ++i)
                    m_rows.insert(at + i, moved.at(i));
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
            [this](const QModelIndex& from, const QModelIndex& to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    m_rows[row] = key(row);
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context, [this] { m_rows = current(); });
    }

    // Ends the run when the rows put together from the signals are not the model's.
    void check() const
    {
        if (m_rows != current())
            fuzz::fail("the rows the model reported are not the rows it holds");
    }

private:
    QVariant key(int row) const
    {
        QVariantList values;
        for (const int role : m_roles)
            values.append(m_model.data(m_model.index(row, 0), role));
        return values;
    }
    QList<QVariant> current() const
    {
        QList<QVariant> rows;
        for (int row = 0; row < m_model.rowCount(); ++row)
            rows.append(key(row));
        return rows;
    }

    QAbstractItemModel& m_model;
    QList<int> m_roles;
    QList<QVariant> m_rows;
    QObject m_context;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace tavik::fuzz
