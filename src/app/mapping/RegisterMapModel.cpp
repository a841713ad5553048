/*
 * Qt models over a shared, read-only RegisterMap. RegisterMapModel shows either its value rows or
 * its register rows as a flat table and marks rows that carry warnings with a tint, an icon and
 * the warning texts as tooltip; RegisterMapWarnings lists the map's warning texts;
 * RegisterMapFilter filters rows by text and sorts them by cell text. Each setMap swaps the shared
 * map inside a model reset, so attached views reload from the new map at once.
 */
#include "mapping/RegisterMapModel.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

namespace korvan::gui {
namespace {

// Background of every cell in a row that carries warnings.
const QColor warningTint(255, 236, 179);
// Lets warnings() return a reference when no map is set.
const std::vector<std::string> noWarnings;

// The tree finds an item by its tag; the map's pointers name the project's own objects.
std::optional<TreeTag> commandTag(const RegisterMapValue& value) {
    // Values without a command give no tag; the const_casts only fill TreeTag's non-const pointers
    // to find the item.
    if (value.command == nullptr)
        return std::nullopt;
    return TreeTag{TreeItemKind::Command, nullptr, const_cast<CHartbus*>(value.bus),
                   const_cast<COrlaNode*>(value.node), const_cast<COrlaCommand*>(value.command)};
}

} // namespace

// The header is chosen once by view and never changes, so columnCount is fixed for the model's
// life.
RegisterMapModel::RegisterMapModel(View view, QObject* parent)
    : QAbstractTableModel(parent), view_(view),
      header_(view == View::Values ? valueHeader(true) : registerHeader()) {}

void RegisterMapModel::setMap(std::shared_ptr<const RegisterMap> map,
                              std::shared_ptr<const std::vector<ValueAge>> ages) {
    beginResetModel();
    map_ = std::move(map);
    ages_ = std::move(ages);
    endResetModel();
}

int RegisterMapModel::rowCount(const QModelIndex& parent) const {
    // Flat table: no children, and no rows until a map is set.
    if (parent.isValid() || !map_)
        return 0;
    return static_cast<int>(view_ == View::Values ? map_->values.size() : map_->registers.size());
}

int RegisterMapModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(header_.size());
}

std::string RegisterMapModel::cell(int row, int column) const {
    // With no map rowCount is 0, so every call returns an empty string before map_ is read.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (view_ == View::Registers)
        return registerCell(*map_, map_->registers[r], c);
    // Ages are optional; a row gets one only when the age list reaches that far.
    const ValueAge* age = ages_ && r < ages_->size() ? &(*ages_)[r] : nullptr;
    return valueCell(map_->values[r], c, age);
}

std::vector<std::string> RegisterMapModel::rowCells(int row) const {
    std::vector<std::string> cells;
    cells.reserve(header_.size());
    for (int c = 0; c < columnCount(); ++c)
        cells.push_back(cell(row, c));
    return cells;
}

const std::vector<std::size_t>* RegisterMapModel::rowWarnings(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    const auto r = static_cast<std::size_t>(row);
    // The indices refer to entries of map_->warnings.
    return view_ == View::Values ? &map_->values[r].warnings : &map_->registers[r].warnings;
}

bool RegisterMapModel::hasWarning(int row) const {
    const std::vector<std::size_t>* marks = rowWarnings(row);
    return marks != nullptr && !marks->empty();
}

std::optional<TreeTag> RegisterMapModel::command(int row) const {
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    if (view_ == View::Values)
        return commandTag(map_->values[r]);
    const RegisterMapRow& shown = map_->registers[r];
    // Looks at bytes[0] and falls back to bytes[1] when it is empty; the first use found names the
    // value whose command is returned.
    const auto& uses = shown.bytes[0].empty() ? shown.bytes[1] : shown.bytes[0];
    return uses.empty() ? std::nullopt : commandTag(map_->values[uses.front().value]);
}

MapTable RegisterMapModel::table() const {
    // Without a map the table carries only the view's header.
    if (!map_)
        return {view_ == View::Values ? valueHeader(true) : registerHeader(), {}, {}, {}};
    return view_ == View::Values ? valueTable(*map_, ages_.get()) : registerTable(*map_);
}

const std::vector<std::string>& RegisterMapModel::warnings() const {
    return map_ ? map_->warnings : noWarnings;
}

QVariant RegisterMapModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(cell(index.row(), index.column()));
    case Qt::ToolTipRole: {
        // Rows without warnings show the cell text; rows with them list every warning, one per
        // line, skipping indices past the map's list.
        if (!hasWarning(index.row()))
            return QString::fromStdString(cell(index.row(), index.column()));
        QString tip;
        for (const std::size_t w : *rowWarnings(index.row()))
            if (w < map_->warnings.size())
                tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
                       QString::fromStdString(map_->warnings[w]);
        return tip;
    }
    case Qt::BackgroundRole:
        return hasWarning(index.row()) ? QVariant(warningTint) : QVariant();
    case Qt::DecorationRole:
        // The warning icon appears in column 0 only.
        if (index.column() == 0 && hasWarning(index.row()))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    default:
        return {};
    }
}

QVariant RegisterMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(header_[static_cast<std::size_t>(section)]);
}

void RegisterMapWarnings::setMap(std::shared_ptr<const RegisterMap> map) {
    beginResetModel();
    map_ = std::move(map);
    endResetModel();
}

int RegisterMapWarnings::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !map_ ? 0 : static_cast<int>(map_->warnings.size());
}

QVariant RegisterMapWarnings::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return QString::fromStdString(map_->warnings[static_cast<std::size_t>(index.row())]);
}

void RegisterMapFilter::setText(const QString& text) {
    text_ = text.toStdString();
    // Re-runs only the row filter; the sort order is kept.
    invalidateRowsFilter();
}

const RegisterMapModel* RegisterMapFilter::source() const {
    return qobject_cast<const RegisterMapModel*>(sourceModel());
}

bool RegisterMapFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // An empty text, a source that is not a RegisterMapModel, or a child index accepts every row.
    if (text_.empty() || source() == nullptr || sourceParent.isValid())
        return true;
    return rowMatches(source()->rowCells(sourceRow), text_);
}

bool RegisterMapFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (source() == nullptr)
        return QSortFilterProxyModel::lessThan(left, right);
    // Sorts by compareCells on the cells' text rather than on the displayed variant.
    return compareCells(source()->cell(left.row(), left.column()),
                        source()->cell(right.row(), right.column())) < 0;
}

} // namespace korvan::gui
