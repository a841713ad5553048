/*
 * Builds the Conflict Detection dialog: a checkable project tree on the left and, on the right,
 * the send and receive byte grids, a colour legend, the list of overlapping pairs and the
 * receive-length warnings. A ConflictDetection owned by the dialog holds all state; the tree model
 * asks it for each check state, and the two UsageMapModels read it. Every click in the tree, on
 * empty tree space or on an overlap pair goes to the detection first, then showDetection refreshes
 * both grids and copies the detection's selected and paired items into the tree's selection. The
 * overlaps and length warnings are computed once, in the constructor.
 */
#include "mapping/ConflictDialog.h"

#include "mapping/CatalogueLengths.h"
#include "mapping/ConflictDetection.h"
#include "mapping/ConflictTreeView.h"
#include "mapping/UsageMapModel.h"
#include "project/ProjectTreeModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace korvan::gui {
namespace {

// How many rows of each grid the dialog shows at least, and when it opens.
constexpr int MinimumRowsShown = 6;
// The gap between the preferred and the minimum rows sets how much taller than its minimum each
// grid opens.
constexpr int PreferredRowsShown = 12;
// The list names this many overlapping pairs at most, then counts the rest.
constexpr std::size_t OverlapsListed = 200;
// Visible rows of both the overlap list and the length-warning list.
constexpr int OverlapRowsShown = 4;

// Order of the five entries in the legend, left to right.
constexpr CellState LegendStates[] = {CellState::Unused, CellState::Valid, CellState::Conflict,
                                      CellState::Exceeded, CellState::Selected};

QString gridCaption(UsageGrid grid) {
    return grid == UsageGrid::Send ? QStringLiteral("Send-data-memory")
                                   : QStringLiteral("Receive-data-memory");
}

// Converts the core's Rgb into a QColor for the palette.
QColor colourOf(CellState state) {
    const Rgb rgb = cellColour(state);
    return {rgb.red, rgb.green, rgb.blue};
}

// One colour box of the legend with its text beside it.
QWidget* legendEntry(CellState state) {
    const QString text = QString::fromLatin1(legendText(state));
    auto* entry = new QWidget;
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* box = new QLabel;
    box->setObjectName(QStringLiteral("legend box ") + text.trimmed());
    box->setAccessibleName(text.trimmed() + QStringLiteral(" colour"));
    // Auto-filling paints the label's Window palette colour, so the box shows the state's colour;
    // the text is trimmed for the object and accessible names.
    box->setFixedSize(28, 16);
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colourOf(state));
    box->setPalette(palette);

    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("legend text ") + text.trimmed());
    layout->addWidget(box);
    layout->addWidget(label);
    return entry;
}

QWidget* legend() {
    auto* legend = new QWidget;
    auto* layout = new QHBoxLayout(legend);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(24);
    for (CellState state : LegendStates)
        layout->addWidget(legendEntry(state));
    layout->addStretch();
    return legend;
}

} // namespace

// detection_ is built first and lives as long as the dialog, because the tree's check-state
// callback and both grid models keep reading it.
ConflictDialog::ConflictDialog(CProductTarn& product, QWidget* parent)
    : QDialog(parent), detection_(std::make_unique<ConflictDetection>(product)),
      overlaps_(findMappingOverlaps(product, OverlapsListed)),
      lengthWarnings_(receiveLengthWarnings(product)) {
    setWindowTitle(QStringLiteral("Conflict Detection"));
    setModal(true);

    treeModel_ = new ProjectTreeModel(this);
    treeModel_->showTree(&detection_->tree());
    treeModel_->setCheckState([this](const ProjectTreeItem& item) { return detection_->isChecked(item); });
    tree_ = new ConflictTreeView;
    tree_->setObjectName(QStringLiteral("Project tree"));
    tree_->setAccessibleName(QStringLiteral("Project tree"));
    tree_->setModel(treeModel_);
    tree_->expandAll();
    // The tree is fully expanded before fittingWidth is measured, so the minimum width covers
    // every visible level.
    tree_->setMinimumWidth(tree_->fittingWidth());

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addWidget(buildGrids(), 0);

    // sizeHint reflects the grids' minimum heights, so twice the gap is added for the two grids.
    // Example: header 24, row 20, frame 2 gives a minimum of 146 and a preferred 266, so the
    // dialog opens 240 pixels taller. preferredGridHeight_ holds the value of the last grid built.
    resize(sizeHint().width(), sizeHint().height() + 2 * (preferredGridHeight_ - grids_[0]->minimumHeight()));

    connect(treeModel_, &ProjectTreeModel::checkClicked, this, &ConflictDialog::checkClicked);
    connect(tree_, &ConflictTreeView::labelClicked, this, &ConflictDialog::labelClicked);
    connect(tree_, &ConflictTreeView::emptySpaceClicked, this, &ConflictDialog::emptySpaceClicked);
    // A click picks a pair, and so do the arrow keys; a click on the current pair again
    // shows it again after the tree was clicked in between.
    connect(overlapList_, &QListWidget::currentRowChanged, this, &ConflictDialog::overlapClicked);
    connect(overlapList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { overlapClicked(overlapList_->row(item)); });
}

// Defined here, where ConflictDetection is a complete type, which the unique_ptr's deleter needs.
ConflictDialog::~ConflictDialog() = default;

// Send is stacked above Receive, each under a caption buddied to its view; the grids take the
// extra height.
QWidget* ConflictDialog::buildGrids() {
    auto* grids = new QWidget;
    auto* column = new QVBoxLayout(grids);
    column->setContentsMargins(0, 0, 0, 0);
    for (UsageGrid grid : {UsageGrid::Send, UsageGrid::Receive}) {
        QTableView* view = buildGrid(grid);
        auto* caption = new QLabel(gridCaption(grid));
        caption->setBuddy(view);
        column->addWidget(caption);
        column->addWidget(view, 1);
    }
    column->addWidget(legend());
    column->addWidget(buildOverlapList());
    column->addWidget(buildLengthWarnings());
    return grids;
}

QWidget* ConflictDialog::buildLengthWarnings() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Receive lengths to look at:"));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("Receive length warnings"));
    list->setAccessibleName(QStringLiteral("Receive length warnings"));
    for (const std::string& warning : lengthWarnings_) {
        auto* item = new QListWidgetItem(QString::fromStdString(warning), list);
        item->setToolTip(item->text());
    }
    caption->setBuddy(list);
    // The row height is estimated as the font height plus 4; the fixed height fits four rows plus
    // both frame edges and a horizontal scroll bar.
    const int rowHeight = list->fontMetrics().height() + 4;
    list->setFixedHeight(OverlapRowsShown * rowHeight + 2 * list->frameWidth() +
                         list->horizontalScrollBar()->sizeHint().height());
    column->addWidget(caption);
    column->addWidget(list);
    // The whole box, caption included, stays hidden when there are no warnings.
    box->setVisible(!lengthWarnings_.empty());
    return box;
}

QWidget* ConflictDialog::buildOverlapList() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    auto* caption = new QLabel(overlaps_.listed.empty() ? QStringLiteral("No memory ranges overlap.")
                                                        : QStringLiteral("Overlapping pairs:"));
    caption->setObjectName(QStringLiteral("Overlaps caption"));
    overlapList_ = new QListWidget;
    overlapList_->setObjectName(QStringLiteral("Overlapping pairs"));
    overlapList_->setAccessibleName(QStringLiteral("Overlapping pairs"));
    overlapList_->setSelectionMode(QAbstractItemView::SingleSelection);
    overlapList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const MappingOverlap& overlap : overlaps_.listed) {
        auto* item = new QListWidgetItem(QString::fromStdString(overlap.text), overlapList_);
        item->setToolTip(item->text());
    }
    // The tail row counts the pairs not listed, and is prefixed with "at least " once leftOut
    // reaches MappingOverlaps::countLimit.
    if (overlaps_.leftOut > 0) {
        const QString more =
            QStringLiteral("... and %1%2 more overlaps")
                .arg(overlaps_.leftOut >= MappingOverlaps::countLimit ? QStringLiteral("at least ")
                                                                      : QString())
                .arg(overlaps_.leftOut);
        auto* item = new QListWidgetItem(more, overlapList_);
        // Only enabled, not selectable; its row lies past overlaps_.listed, so overlapClicked
        // ignores it.
        item->setFlags(Qt::ItemIsEnabled);
    }
    caption->setBuddy(overlapList_);
    const int rowHeight = overlapList_->fontMetrics().height() + 4;
    overlapList_->setFixedHeight(OverlapRowsShown * rowHeight + 2 * overlapList_->frameWidth() +
                                 overlapList_->horizontalScrollBar()->sizeHint().height());
    // With no rows the list is hidden while the caption stays, saying that no ranges overlap.
    overlapList_->setVisible(overlapList_->count() > 0);
    column->addWidget(caption);
    column->addWidget(overlapList_);
    return box;
}

QTableView* ConflictDialog::buildGrid(UsageGrid grid) {
    // Index 0 is Send and 1 is Receive, in both maps_ and grids_; the model is parented to the
    // dialog.
    auto* model = new UsageMapModel(*detection_, grid, this);
    maps_[grid == UsageGrid::Send ? 0 : 1] = model;

    auto* view = new QTableView;
    grids_[grid == UsageGrid::Send ? 0 : 1] = view;
    view->setObjectName(gridCaption(grid));
    view->setAccessibleName(gridCaption(grid));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setCornerButtonEnabled(false);

    // Compact byte columns, just wide enough for the two-digit column numbers, and an
    // address column of fixed width, so that all 32 columns are seen at once beside it.
    const QFontMetrics metrics = view->horizontalHeader()->fontMetrics();
    // Byte columns fit "00" plus 10 pixels, and the address column fits "0000" plus 16.
    const int byteWidth = metrics.horizontalAdvance(QStringLiteral("00")) + 10;
    const int rowHeight = metrics.height() + 4;
    const int addressWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 16;
    QHeaderView* columns = view->horizontalHeader();
    columns->setMinimumSectionSize(byteWidth);
    columns->setDefaultSectionSize(byteWidth);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* rows = view->verticalHeader();
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setFixedWidth(addressWidth);

    // The minimum width below fits every column, so no horizontal bar is needed; the vertical bar
    // is always shown so its width is always counted.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int frame = 2 * view->frameWidth();
    // Minimum width = address column + UsageGridColumns byte columns + vertical scroll bar + both
    // frame edges.
    view->setMinimumWidth(addressWidth + UsageGridColumns * byteWidth +
                          view->verticalScrollBar()->sizeHint().width() + frame);
    view->setMinimumHeight(columns->sizeHint().height() + MinimumRowsShown * rowHeight + frame);
    preferredGridHeight_ = columns->sizeHint().height() + PreferredRowsShown * rowHeight + frame;
    return view;
}

void ConflictDialog::checkClicked(const ProjectTreeItem& item) {
    // Each click handler passes the event to the detection and then redraws from its state.
    detection_->clickCheckBox(item);
    showDetection();
}

void ConflictDialog::labelClicked(const QModelIndex& index) {
    // A click on an index with no item still redraws, without telling the detection.
    if (const ProjectTreeItem* item = treeModel_->itemAt(index))
        detection_->clickLabel(*item);
    showDetection();
}

void ConflictDialog::emptySpaceClicked() {
    detection_->clickEmptySpace();
    showDetection();
}

void ConflictDialog::overlapClicked(int row) {
    // Ignores -1, which currentRowChanged sends when the list is cleared, and the "more overlaps"
    // row.
    if (row < 0 || static_cast<std::size_t>(row) >= overlaps_.listed.size())
        return;
    const MappingOverlap& overlap = overlaps_.listed[static_cast<std::size_t>(row)];
    detection_->clickOverlap(*overlap.first, *overlap.second);
    showDetection();
    // The grids scroll to where the two meet.
    const MemoryRange& meeting = overlap.secondRange;
    const bool send = overlap.memory == MappingOverlap::Memory::Send;
    // Send addresses are shifted down by 3000 before the lookup, receive addresses are used as
    // they are; e.g. a send start of 3040 gives cell 40. Starts outside the grid do not scroll.
    const int index = send ? meeting.start - 3000 : meeting.start;
    if (index >= 0 && index < UsageGridCells) {
        const GridCell at = usageGridCell(index);
        QTableView* grid = grids_[send ? 0 : 1];
        // usageGridCell is used here as one-based, while model indexes are zero-based, hence the
        // -1 on both.
        grid->scrollTo(grid->model()->index(at.row - 1, at.column - 1));
    }
}

void ConflictDialog::showDetection() {
    // The grids are refreshed before the tree's selection is redrawn from the detection's state.
    for (UsageMapModel* map : maps_)
        map->refresh();
    QItemSelectionModel* selection = tree_->selectionModel();
    if (const ProjectTreeItem* item = detection_->selectedItem())
        selection->setCurrentIndex(treeModel_->indexOf(item), QItemSelectionModel::ClearAndSelect);
    else
        selection->setCurrentIndex({}, QItemSelectionModel::Clear);
    if (const ProjectTreeItem* paired = detection_->pairedItem()) {
        const QModelIndex index = treeModel_->indexOf(paired);
        // The paired item joins the selection without becoming current, and is scrolled into view.
        selection->select(index, QItemSelectionModel::Select);
        tree_->scrollTo(index);
    }
}

} // namespace korvan::gui
