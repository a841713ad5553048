/*
 * Shows the core's selected rows as a flat four-column table. Each call reads straight from the
 * AdvancedConfiguration, so the model holds no copy, and refresh resets every view after the core
 * changes. The text roles give the cell texts. The other roles mark refused rows red with the
 * reason as tooltip, grey the swap cell that cannot be edited, and centre every cell.
 */
#include "tools/SelectionRowsModel.h"

#include "hart/AdvancedConfiguration.h"

#include <QBrush>
#include <QColor>

namespace korvan::gui {
namespace {

// headerData indexes this by section, so the order must follow the column constants.
constexpr const char* headers[] = {"Bytes", "Memory Address", "Starting Address", "Byte swap"};

} // namespace

SelectionRowsModel::SelectionRowsModel(const AdvancedConfiguration& configuration, QObject* parent)
    : QAbstractTableModel(parent), configuration_(configuration) {}

int SelectionRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, which a flat table has none of.
    return parent.isValid() ? 0 : static_cast<int>(configuration_.rowCount());
}

int SelectionRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SelectionRowsModel::data(const QModelIndex& index, int role) const {
    // Guards an index left over from before the core shrank and refresh ran.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Copied by value, so each role lookup reads the core afresh.
    const SelectionRow row = configuration_.row(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case BytesColumn:
            return QString::fromStdString(row.bytes);
        case MemoryAddressColumn:
            return QString::fromStdString(row.memoryAddress);
        case StartingAddressColumn:
            return QString::fromStdString(row.startingAddress);
        case ByteSwapColumn:
            return QString::fromStdString(row.byteSwap);
        default:
            return {};
        }
    }
    // A row the download would refuse (from a project stored before the rule) says why.
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && !row.refusal.empty())
        return QString::fromStdString(row.refusal);
    // Only the Bytes cell is tinted, while the tooltip covers the whole row.
    if (role == Qt::ForegroundRole && index.column() == BytesColumn && !row.refusal.empty())
        return QBrush(QColor(180, 0, 0));
    // Grey marks the swap cells that dlgSet::clickCell will not open a list on.
    if (role == Qt::BackgroundRole && index.column() == ByteSwapColumn && !row.swapEditable)
        return QBrush(QColor(200, 200, 200));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

QVariant SelectionRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the four columns keep the base class's behaviour.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromLatin1(headers[section]);
    return {};
}

void SelectionRowsModel::refresh() {
    // With no stored rows to update, an empty reset is what makes views reread everything from the
    // core.
    beginResetModel();
    endResetModel();
}

} // namespace korvan::gui
