/*
 * Computes what a conflict-detection view shows: send and receive usage maps built from the
 * checked commands of a project tree, a painted colour per grid cell, and a highlight for one or
 * two commands. Check-box clicks rebuild both maps with computeMaps and repaint every cell with
 * drawGrids. Label and overlap clicks only repaint the highlighted cells. saved_, isHighlighted_
 * and highlightedCells_ record each highlighted cell so restoreHighlight can give back its earlier
 * colour.
 */
#include "mapping/ConflictDetection.h"

#include "base/Decimal.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/CommandItems.h"

#include <algorithm>

namespace korvan {
namespace {

using namespace command_item;

std::size_t gridIndex(UsageGrid grid) {
    return grid == UsageGrid::Send ? 0 : 1;
}

// A send start below the memory lands on the first cell past it and one above on the last
// cell of the memory, so that a wrong start always shows.
int sendStartIndex(int address) {
    // Example: an address of 3010 gives cell 10.
    if (address < 3000)
        return 3000;
    if (address > 4999)
        return 4999;
    return address - 3000;
}

// This dereferences the item without a check, so callers first confirm the item exists with
// hasMappingItems.
int valueAt(const COrlaCommand& command, std::size_t position) {
    return decimalValue(command.items().exactlyAt(position)->value());
}

bool hasMappingItems(const COrlaCommand& command) {
    for (std::size_t position : {SendMemoryStart, SendLengthBytes, ReceiveMemoryStart, ReceiveLengthBytes})
        if (command.items().exactlyAt(position) == nullptr)
            return false;
    return true;
}

template <class Visit> void forEachSegment(const COrlaCommand& command, Visit visit) {
    for (int i = 0; i < command.segmentCount(); ++i)
        if (const COrlaItem* segment = command.segmentRecord(static_cast<std::size_t>(i)))
            visit(decimalValue(segment->segmentAddress()), decimalValue(segment->segmentLength()));
}

} // namespace

// No item is checked yet, so the first drawing shows both grids empty.
ConflictDetection::ConflictDetection(CProductTarn& product) : tree_(buildProjectTree(product)) {
    computeMaps();
    drawGrids();
}

void ConflictDetection::setChecked(const ProjectTreeItem& item, bool on) {
    if (on)
        checked_.insert(&item);
    else
        checked_.erase(&item);
    // The children follow the same on value rather than flipping, so the whole subtree ends up
    // matching its root.
    for (const ProjectTreeItem& child : item.children)
        setChecked(child, on);
}

void ConflictDetection::clickCheckBox(const ProjectTreeItem& item) {
    setChecked(item, !isChecked(item));
    selected_ = &item;
    paired_ = nullptr;
    highlighted_ = nullptr;
    // The highlight flags are only forgotten, not restored: drawGrids repaints every cell right
    // after, which replaces the blue cells anyway.
    forgetHighlight();
    computeMaps();
    drawGrids();
}

void ConflictDetection::computeMaps() {
    send_.clear();
    receive_.clear();
    // "Fieldbus" carries no commands; every other top-level item is a channel.
    for (std::size_t c = 1; c < tree_.size(); ++c)
        for (const ProjectTreeItem& node : tree_[c].children)
            for (const ProjectTreeItem& command : node.children)
                if (isChecked(command) && command.tag.command != nullptr)
                    markMemory(*command.tag.command);
}

void ConflictDetection::markMemory(const COrlaCommand& command) {
    if (!hasMappingItems(command))
        return;
    send_.mark(sendStartIndex(valueAt(command, SendMemoryStart)), valueAt(command, SendLengthBytes));
    // For an Advanced command the receive map takes only its segments, not its receive start and
    // length.
    if (!command.isAdvanced()) {
        // The receive start is capped at 2999, the last cell of the 3000-cell receive map.
        receive_.mark(std::min(valueAt(command, ReceiveMemoryStart), 2999),
                      valueAt(command, ReceiveLengthBytes));
        return;
    }
    forEachSegment(command, [this](int address, int length) { receive_.mark(address, length); });
}

void ConflictDetection::drawGrids() {
    for (UsageGrid grid : {UsageGrid::Send, UsageGrid::Receive}) {
        Paint& paint = painted_[gridIndex(grid)];
        // Every cell is first painted as unused, so cells past the map's drawnCells keep that
        // colour.
        paint.fill(cellColour(CellState::Unused));
        const MemoryUsageMap& map = usageMap(grid);
        for (int j = 0; j < map.drawnCells(); ++j)
            paint[static_cast<std::size_t>(j)] = cellColour(map.state(j));
    }
}

Rgb ConflictDetection::cellColourAt(UsageGrid grid, int index) const {
    if (index < 0 || index >= UsageGridCells)
        return cellColour(CellState::Unused);
    return painted_[gridIndex(grid)][static_cast<std::size_t>(index)];
}

void ConflictDetection::forgetHighlight() {
    for (const auto& [grid, index] : highlightedCells_)
        isHighlighted_[gridIndex(grid)][static_cast<std::size_t>(index)] = false;
    highlightedCells_.clear();
}

void ConflictDetection::restoreHighlight() {
    for (const auto& [grid, index] : highlightedCells_) {
        const std::size_t g = gridIndex(grid);
        const auto cell = static_cast<std::size_t>(index);
        painted_[g][cell] = saved_[g][cell];
        isHighlighted_[g][cell] = false;
    }
    highlightedCells_.clear();
}

void ConflictDetection::highlightRange(UsageGrid grid, std::int64_t startIndex, std::int64_t length) {
    const std::size_t g = gridIndex(grid);
    // The range is clipped to the grid. A start of -2 with length 5 paints cells 0 to 2, and a
    // zero or negative length paints nothing.
    const std::int64_t end = std::min<std::int64_t>(startIndex + length, UsageGridCells);
    for (std::int64_t i = std::max<std::int64_t>(startIndex, 0); i < end; ++i) {
        const auto cell = static_cast<std::size_t>(i);
        // A cell two ranges of the command share keeps the colour it had before the first.
        if (!isHighlighted_[g][cell]) {
            isHighlighted_[g][cell] = true;
            saved_[g][cell] = painted_[g][cell];
            highlightedCells_.emplace_back(grid, static_cast<int>(i));
        }
        painted_[g][cell] = cellColour(CellState::Selected);
    }
}

void ConflictDetection::highlight(const COrlaCommand& command) {
    highlighted_ = &command;
    highlightRanges(command);
}

// Unlike markMemory, an Advanced command here also highlights its receive start range, as well as
// its segments.
void ConflictDetection::highlightRanges(const COrlaCommand& command) {
    if (!hasMappingItems(command))
        return;
    // The start is read from the file and may be any int: the cell index is taken in 64 bits.
    highlightRange(UsageGrid::Send, std::int64_t{valueAt(command, SendMemoryStart)} - 3000,
                   valueAt(command, SendLengthBytes));
    highlightRange(UsageGrid::Receive, valueAt(command, ReceiveMemoryStart),
                   valueAt(command, ReceiveLengthBytes));
    if (command.isAdvanced())
        forEachSegment(command, [this](int address, int length) {
            highlightRange(UsageGrid::Receive, address, length);
        });
}

void ConflictDetection::clickLabel(const ProjectTreeItem& item) {
    selected_ = &item;
    // Clearing the overlap pair restores its cells first, so the command clicked next is
    // highlighted over the original colours.
    if (paired_ != nullptr) {
        // The pair's second command gives its cells back, so that only one command stays blue.
        paired_ = nullptr;
        restoreHighlight();
        highlighted_ = nullptr;
    }
    const COrlaCommand* command = item.tag.kind == TreeItemKind::Command ? item.tag.command : nullptr;
    if (command == nullptr) {
        // A non-command item only drops the highlighted pointer; its blue cells stay until the
        // next restore or redraw.
        highlighted_ = nullptr;
        return;
    }
    // Clicking the command that is already highlighted changes nothing, so its saved colours are
    // not overwritten by blue ones.
    if (command == highlighted_)
        return;
    restoreHighlight();
    highlight(*command);
}

void ConflictDetection::clickEmptySpace() {
    restoreHighlight();
    highlighted_ = nullptr;
    selected_ = nullptr;
    paired_ = nullptr;
}

void ConflictDetection::clickOverlap(const COrlaCommand& first, const COrlaCommand& second) {
    restoreHighlight();
    highlight(first);
    // When both sides of an overlap are the same command, it is highlighted once and no paired
    // item is set.
    if (&second != &first)
        highlightRanges(second);
    selected_ = itemOf(first);
    paired_ = &second != &first ? itemOf(second) : nullptr;
}

const ProjectTreeItem* ConflictDetection::itemOf(const COrlaCommand& command) const {
    // This searches the tree in order, skipping index 0, and returns the first item tagged with
    // the command.
    for (std::size_t c = 1; c < tree_.size(); ++c)
        for (const ProjectTreeItem& node : tree_[c].children)
            for (const ProjectTreeItem& item : node.children)
                if (item.tag.command == &command)
                    return &item;
    return nullptr;
}

} // namespace korvan
