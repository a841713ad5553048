#pragma once

#include "mapping/RegisterMapTable.h"
#include "model/TreeTag.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <optional>
#include <string>
#include <vector>

namespace korvan::gui {

// One of the register map's two views as a table: the core's cells, a row with a warning
// tinted and marked, the warning as its tooltip.
class RegisterMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The table, the map's warnings its rows point at, and per row the command it belongs to.
    void setTable(MapTable table, std::vector<std::string> warnings,
                  std::vector<std::optional<TreeTag>> commands);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    [[nodiscard]] const MapTable& table() const { return table_; }
    [[nodiscard]] const std::vector<std::string>& warnings() const { return warnings_; }
    [[nodiscard]] bool hasWarning(int row) const;
    // The command of a row, when it has one.
    [[nodiscard]] std::optional<TreeTag> command(int row) const;

private:
    MapTable table_;
    std::vector<std::string> warnings_;
    std::vector<std::optional<TreeTag>> commands_;
};

// Sorting and filtering by the core's rules: numbers as numbers, a filter text found in any
// cell regardless of case.
class RegisterMapFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setText(const QString& text);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    std::string text_;
};

} // namespace korvan::gui
