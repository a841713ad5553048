/*
 * Adapts a MemoryGrid to a Qt table. Column 0 shows each row's address text, and columns 1 to
 * ByteColumns map to grid byte columns 0 to 15, so every method subtracts one from the view column
 * before it asks the grid. Edits go through MemoryGrid::edit, and the cells it accepts are shown
 * as held (bold, with a tooltip) until revert, revertAll or sent clears them. Each change that can
 * alter the held set ends with heldChanged, so a listener can keep Send and Revert controls in
 * step.
 */
#include "tools/MemoryGridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace korvan::gui {
namespace {

const QColor addressBackground(49, 106, 197);
const QColor beyondAreaBackground(200, 200, 200);

} // namespace

// editable_ is fixed here, and both flags and setData check it.
MemoryGridModel::MemoryGridModel(MemoryArea area, bool editable, QObject* parent)
    : QAbstractTableModel(parent), grid_(area), editable_(editable) {}

int MemoryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_.rowCount());
}

int MemoryGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + ByteColumns;
}

QVariant MemoryGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // For column 0 this wraps to a huge size_t, but it only reaches the grid on the branches where
    // address is false.
    const auto row = static_cast<std::size_t>(index.row());
    const bool address = index.column() == 0;
    const auto column = static_cast<std::size_t>(index.column() - 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        // Display, edit and accessible text share one string, so an editor opens on exactly what
        // the cell shows.
        return QString::fromStdString(address ? grid_.rowAddressText(row) : grid_.cell(row, column));
    case Qt::BackgroundRole:
        if (address)
            return QBrush(addressBackground);
        // The grid decides which cells lie past the area's end, such as the tail of a last row
        // that is only partly inside the area.
        if (grid_.beyondArea(row, column))
            return QBrush(beyondAreaBackground);
        return {};
    case Qt::ForegroundRole:
        return address ? QVariant(QBrush(Qt::white)) : QVariant();
    case Qt::FontRole:
        if (!address && grid_.held(row, column)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (!address && grid_.held(row, column))
            return QStringLiteral("Edited, not sent yet: the refresh leaves it until Send writes it or "
                                  "Escape or \"Revert\" puts back what the gateway holds.");
        return {};
    case Qt::TextAlignmentRole:
        return Qt::AlignCenter;
    default:
        return {};
    }
}

QVariant MemoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section == 0 ? QStringLiteral("Addr")
                            : QStringLiteral("%1").arg(section - 1, 2, 10, QLatin1Char('0'));
    // The vertical header repeats the row's address. The horizontal header shows "Addr" and then
    // two-digit decimal offsets, so section 11 reads "10".
    return QString::fromStdString(grid_.rowAddressText(static_cast<std::size_t>(section)));
}

Qt::ItemFlags MemoryGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The address column is never editable, even in an editable grid.
    if (editable_ && index.column() > 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool MemoryGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !editable_ || index.column() == 0)
        return false;
    // When the grid rejects the text, nothing is emitted and the view is told that the edit
    // failed.
    if (!grid_.edit(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column() - 1),
                    value.toString().toStdString()))
        return false;
    Q_EMIT dataChanged(index, index);
    // Sends true directly instead of asking anyHeld, because this edit has just been taken.
    Q_EMIT heldChanged(true);
    return true;
}

void MemoryGridModel::showBlock(const MemoryBlock& block) {
    // show returns the half-open range of rows the block touched. For example, first 2 and end 5
    // repaint rows 2 to 4, byte columns only. An empty range emits nothing.
    const auto [first, end] = grid_.show(block);
    if (first < end)
        Q_EMIT dataChanged(index(static_cast<int>(first), 1), index(static_cast<int>(end) - 1, ByteColumns));
}

void MemoryGridModel::clear() {
    grid_.clear();
    refreshAll();
}

void MemoryGridModel::refreshAll() {
    // The guard keeps index(-1, ...) from being built on an empty grid.
    if (!grid_.rows().empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ByteColumns));
    // Asks the grid again, because a clear or a refill may have dropped held bytes.
    Q_EMIT heldChanged(grid_.anyHeld());
}

bool MemoryGridModel::revert(const QModelIndex& index) {
    if (!index.isValid() || index.column() == 0 ||
        !grid_.revert(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column() - 1)))
        return false;
    Q_EMIT dataChanged(index, index);
    Q_EMIT heldChanged(grid_.anyHeld());
    return true;
}

void MemoryGridModel::revertAll() {
    const auto [first, end] = grid_.revertAll();
    if (first < end)
        Q_EMIT dataChanged(index(static_cast<int>(first), 1), index(static_cast<int>(end) - 1, ByteColumns));
    // After revertAll no byte is held, so false is sent without asking the grid.
    Q_EMIT heldChanged(false);
}

void MemoryGridModel::sent(std::uint16_t address, const Bytes& data) {
    grid_.sent(address, data);
    // A full refresh and a fresh anyHeld are needed because held bytes outside the written range
    // may remain.
    refreshAll();
}

} // namespace korvan::gui
