#include "mapping/RegisterMapModel.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

namespace korvan::gui {
namespace {

const QColor warningTint(255, 236, 179);

} // namespace

void RegisterMapModel::setTable(MapTable table, std::vector<std::string> warnings,
                                std::vector<std::optional<TreeTag>> commands) {
    beginResetModel();
    table_ = std::move(table);
    warnings_ = std::move(warnings);
    commands_ = std::move(commands);
    endResetModel();
}

int RegisterMapModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int RegisterMapModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.header.size());
}

bool RegisterMapModel::hasWarning(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < table_.rowWarnings.size() &&
           !table_.rowWarnings[static_cast<std::size_t>(row)].empty();
}

std::optional<TreeTag> RegisterMapModel::command(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= commands_.size())
        return std::nullopt;
    return commands_[static_cast<std::size_t>(row)];
}

QVariant RegisterMapModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const std::vector<std::string>& cells = table_.rows[row];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return column < cells.size() ? QString::fromStdString(cells[column]) : QString();
    case Qt::ToolTipRole: {
        if (!hasWarning(index.row()))
            return column < cells.size() ? QString::fromStdString(cells[column]) : QString();
        QString tip;
        for (const std::size_t w : table_.rowWarnings[row])
            if (w < warnings_.size())
                tip +=
                    (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(warnings_[w]);
        return tip;
    }
    case Qt::BackgroundRole:
        return hasWarning(index.row()) ? QVariant(warningTint) : QVariant();
    case Qt::DecorationRole:
        if (column == 0 && hasWarning(index.row()))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    default:
        return {};
    }
}

QVariant RegisterMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(table_.header[static_cast<std::size_t>(section)]);
}

void RegisterMapFilter::setText(const QString& text) {
    text_ = text.toStdString();
    invalidateRowsFilter();
}

bool RegisterMapFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* source = qobject_cast<const RegisterMapModel*>(sourceModel());
    if (source == nullptr || sourceParent.isValid() || sourceRow < 0 ||
        static_cast<std::size_t>(sourceRow) >= source->table().rows.size())
        return true;
    return rowMatches(source->table().rows[static_cast<std::size_t>(sourceRow)], text_);
}

bool RegisterMapFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return compareCells(left.data().toString().toStdString(), right.data().toString().toStdString()) < 0;
}

} // namespace korvan::gui
