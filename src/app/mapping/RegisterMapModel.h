#pragma once

#include "mapping/RegisterMapTable.h"
#include "model/TreeTag.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvan::gui {

// One of the register map's two views as a table over the core's map: each cell's text is
// the core's, made when it is shown; a row with a warning is tinted and marked, the warning
// its tooltip.
class RegisterMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class View { Values, Registers };

    explicit RegisterMapModel(View view, QObject* parent = nullptr);

    // The map shown, and for the values each one's age (the "Worst age" column).
    void setMap(std::shared_ptr<const RegisterMap> map, std::shared_ptr<const std::vector<ValueAge>> ages);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    [[nodiscard]] std::string cell(int row, int column) const;
    [[nodiscard]] std::vector<std::string> rowCells(int row) const;
    [[nodiscard]] bool hasWarning(int row) const;
    // The command of a row, when it has one.
    [[nodiscard]] std::optional<TreeTag> command(int row) const;
    // The whole view as the files write it.
    [[nodiscard]] MapTable table() const;
    [[nodiscard]] const std::vector<std::string>& warnings() const;

private:
    [[nodiscard]] const std::vector<std::size_t>* rowWarnings(int row) const;

    View view_;
    std::vector<std::string> header_;
    std::shared_ptr<const RegisterMap> map_;
    std::shared_ptr<const std::vector<ValueAge>> ages_;
};

// The map's warnings, one a row.
class RegisterMapWarnings : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setMap(std::shared_ptr<const RegisterMap> map);
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const RegisterMap> map_;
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
    [[nodiscard]] const RegisterMapModel* source() const;

    std::string text_;
};

} // namespace korvan::gui
