/*
 * Builds the dialog around one AdvancedConfiguration, whose changes happen in the core as each
 * action is taken. A click in the grid shows the row's description and opens an in-place editor
 * over the address or swap cell. The editor commits on losing focus, on a choice, on another click
 * or on closing. Double-click or Delete removes a row, while double-click or the menu on the tree
 * adds an entry. After any structural change, refresh resets both models and lays the columns out
 * again.
 */
#include "tools/dlgSet.h"

#include "hart/AdvancedConfiguration.h"
#include "tools/SelectionRowsModel.h"
#include "tools/UnselectedEntriesModel.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace korvan::gui {
namespace {

// The grid's column widths in twips, as laid out for a stored selection and for one just
// converted from Basic (its range texts are longer).
constexpr int storedWidths[] = {1500, 1500, 2000, 1780};
// Compared with a stored selection, the converted layout narrows Bytes and widens Starting
// Address.
constexpr int convertedWidths[] = {1000, 1500, 2500, 1780};
// 1440 twips make one inch.
constexpr int twipsPerInch = 1440;
// Pixels added to the widest measured text so it does not touch the cell borders.
constexpr int cellPadding = 16;

// At 96 dpi, 1500 twips give 1500 * 96 / 1440 = 100 pixels. 1780 gives 118, because integer
// division truncates.
int twipsToPixels(int twips, int dotsPerInch) {
    return twips * dotsPerInch / twipsPerInch;
}

// The label's accessible name repeats its text.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(text);
    return label;
}

} // namespace

// The grid and tree must exist before the layouts take them, and the columns must be laid out
// before resize reads the header length.
dlgSet::dlgSet(AdvancedConfiguration& configuration, QWidget* parent)
    : QDialog(parent), configuration_(configuration) {
    setWindowTitle(QStringLiteral("Advanced Configuration"));
    setAccessibleName(windowTitle());
    buildGrid();
    buildTree();

    description_ = new QPlainTextEdit(this);
    description_->setReadOnly(true);
    description_->setAccessibleName(QStringLiteral("Description"));
    description_->setFixedHeight(90);
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* left = new QVBoxLayout;
    left->addWidget(caption(QStringLiteral("Mapping address"), this));
    left->addWidget(grid_, 1);
    left->addWidget(description_);
    auto* right = new QVBoxLayout;
    right->addWidget(caption(QStringLiteral("Response data"), this));
    right->addWidget(tree_, 1);
    auto* layout = new QHBoxLayout(this);
    // The grid side takes three parts of the width, the tree one.
    layout->addLayout(left, 3);
    layout->addLayout(right, 1);

    layOutColumns();
    showDescription();
    // The width fits all grid columns plus 260 pixels for the tree side.
    resize(grid_->horizontalHeader()->length() + 260, 460);
}

dlgSet::~dlgSet() = default;

void dlgSet::buildGrid() {
    rows_ = new SelectionRowsModel(configuration_, this);
    grid_ = new QTableView(this);
    grid_->setModel(rows_);
    grid_->setAccessibleName(QStringLiteral("Mapping address"));
    // Editing goes through the dialog's own in-place editors, never the view's delegates.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Single cells, so a click picks the column whose editor opens.
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setHighlightSections(false);
    // Lets eventFilter catch Delete before the table handles it.
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::clicked, this, &dlgSet::clickCell);
    connect(grid_, &QTableView::doubleClicked, this, &dlgSet::doubleClickCell);

    // As a child of the viewport, its geometry uses the same coordinates that visualRect returns.
    number_.editor = new QLineEdit(grid_->viewport());
    number_.editor->setAccessibleName(QStringLiteral("Memory Address"));
    number_.editor->setAlignment(Qt::AlignCenter);
    number_.editor->hide();
    // The filter turns this editor's focus-out into a commit.
    number_.editor->installEventFilter(this);

    swap_.editor = new QComboBox(grid_->viewport());
    swap_.editor->setAccessibleName(QStringLiteral("Byte swap"));
    // The list offers exactly these two choices, in this order.
    swap_.editor->addItem(
        QString::fromUtf8(AdvancedConfiguration::RegisterSwap.data(),
                          static_cast<qsizetype>(AdvancedConfiguration::RegisterSwap.size())));
    swap_.editor->addItem(QString::fromUtf8(AdvancedConfiguration::NoSwap.data(),
                                            static_cast<qsizetype>(AdvancedConfiguration::NoSwap.size())));
    swap_.editor->hide();
    swap_.editor->installEventFilter(this);
    // activated fires only when the user picks an item, so this is the one commit that passes a
    // choice.
    connect(swap_.editor, &QComboBox::activated, this, [this] { commitSwapList(true); });
}

void dlgSet::buildTree() {
    // Both models read the same configuration, which the dialog references and does not own.
    entries_ = new UnselectedEntriesModel(configuration_, this);
    tree_ = new QTreeView(this);
    tree_->setModel(entries_);
    tree_->setAccessibleName(QStringLiteral("Response data"));
    tree_->setHeaderHidden(true);
    // No root decoration: the items form one flat level.
    tree_->setRootIsDecorated(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // A single click only describes the entry; adding needs a double-click or the menu.
        configuration_.showTreeDescription(static_cast<std::size_t>(index.row()));
        showDescription();
    });
    connect(tree_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { addTreeItem(index.row()); });
    connect(tree_, &QTreeView::customContextMenuRequested, this, &dlgSet::showTreeMenu);

    treeMenu_.menu = new QMenu(this);
    treeMenu_.addByte = treeMenu_.menu->addAction(QStringLiteral("Add byte"));
    treeMenu_.menu->addSeparator();
    // Offered greyed, as it always was: rows are removed in the grid.
    treeMenu_.menu->addAction(QStringLiteral("Delete bytes"))->setEnabled(false);
    connect(treeMenu_.addByte, &QAction::triggered, this, [this] {
        // showTreeMenu made the clicked item current, so this acts on the item the menu was opened
        // over.
        if (tree_->currentIndex().isValid())
            addTreeItem(tree_->currentIndex().row());
    });
}

void dlgSet::layOutColumns() {
    // The widths were chosen for a smaller font than this desktop's: a column is never
    // narrower than its header or its texts need.
    const int* widths = configuration_.convertedFromBasic() ? convertedWidths : storedWidths;
    for (int column = 0; column < SelectionRowsModel::ColumnCount; ++column) {
        const QFontMetrics metrics = grid_->fontMetrics();
        // The header text is the starting need. Every row's text in the column can raise it.
        int needed =
            metrics.horizontalAdvance(rows_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int row = 0; row < rows_->rowCount(); ++row)
            needed = std::max(needed, metrics.horizontalAdvance(rows_->index(row, column).data().toString()));
        // At 96 dpi, a Bytes column with a stored width gets at least 100 pixels. If its widest
        // text measures 110, the width is 126.
        grid_->setColumnWidth(column,
                              std::max(twipsToPixels(widths[column], logicalDpiX()), needed + cellPadding));
    }
}

QRect dlgSet::cellRect(int row, int column) const {
    // Viewport coordinates, matching the editors' parent.
    return grid_->visualRect(rows_->index(row, column));
}

void dlgSet::clickCell(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // Commits an edit still open in another cell before the core's description changes.
    closeEditors();
    configuration_.showRowDescription(static_cast<std::size_t>(index.row()));
    showDescription();
    // Only these two columns have in-place editors. The swap list opens only where the row allows
    // a swap.
    if (index.column() == SelectionRowsModel::MemoryAddressColumn)
        openNumberBox(index.row());
    else if (index.column() == SelectionRowsModel::ByteSwapColumn &&
             configuration_.row(static_cast<std::size_t>(index.row())).swapEditable)
        openSwapList(index.row());
}

void dlgSet::doubleClickCell(const QModelIndex& index) {
    // Excluded because a single click there has already opened the number box. Elsewhere the first
    // click's editor is committed, and then the row goes.
    if (!index.isValid() || index.column() == SelectionRowsModel::MemoryAddressColumn)
        return;
    closeEditors();
    removeRow(index.row());
}

void dlgSet::openNumberBox(int row) {
    // A row of 0 or more marks the box as open.
    number_.row = row;
    number_.editor->setGeometry(cellRect(row, SelectionRowsModel::MemoryAddressColumn));
    number_.editor->setText(rows_->index(row, SelectionRowsModel::MemoryAddressColumn).data().toString());
    number_.editor->show();
    number_.editor->setFocus();
    // Selecting all means typing replaces the old address.
    number_.editor->selectAll();
}

void dlgSet::commitNumberBox() {
    // A closed box makes repeated calls (focus-out, another click, closing) do nothing.
    if (number_.row < 0)
        return;
    const int row = number_.row;
    // Cleared before hide: hiding the focused box moves the focus. The resulting FocusOut reaches
    // commitNumberBox again and must find it closed.
    number_.row = -1;
    number_.editor->hide();
    // A refused value shows its message and the cell keeps what it had.
    (void)configuration_.commitAddress(static_cast<std::size_t>(row), number_.editor->text().toStdString());
    // Rereads the grid so the cell shows what the core kept.
    rows_->refresh();
}

void dlgSet::openSwapList(int row) {
    swap_.row = row;
    swap_.editor->setGeometry(cellRect(row, SelectionRowsModel::ByteSwapColumn));
    // No preselected item. If the list is left without a choice, the current index stays -1.
    swap_.editor->setCurrentIndex(-1);
    swap_.editor->show();
    swap_.editor->setFocus();
    // The list opens straight away, so one click both selects the cell and drops the list down.
    swap_.editor->showPopup();
}

void dlgSet::commitSwapList(bool chosen) {
    if (swap_.row < 0)
        return;
    const int row = swap_.row;
    swap_.row = -1;
    // Read before hiding, while the chosen text is still current.
    const std::string text = swap_.editor->currentText().toStdString();
    swap_.editor->hidePopup();
    swap_.editor->hide();
    // A value goes to the core only for a real choice. Closing without one passes nullopt.
    configuration_.commitSwap(static_cast<std::size_t>(row), chosen && swap_.editor->currentIndex() >= 0
                                                                 ? std::optional<std::string_view>(text)
                                                                 : std::nullopt);
    rows_->refresh();
}

void dlgSet::closeEditors() {
    // Each commit returns at once if its editor is closed, so both can always be called.
    commitNumberBox();
    commitSwapList(false);
}

void dlgSet::addTreeItem(int item) {
    // An invalid tree index gives row -1.
    if (item < 0)
        return;
    closeEditors();
    // The views change only if the core accepted the entry.
    if (configuration_.addTreeItem(static_cast<std::size_t>(item)))
        refresh();
}

void dlgSet::removeRow(int row) {
    // Out-of-range rows, such as -1 from an invalid index, are ignored.
    if (row < 0 || row >= rows_->rowCount())
        return;
    configuration_.removeRow(static_cast<std::size_t>(row));
    // A full refresh, since the core's rows, its entries and the grid's text widths may all
    // change.
    refresh();
}

void dlgSet::showTreeMenu(const QPoint& at) {
    const QModelIndex index = tree_->indexAt(at);
    if (!index.isValid())
        return;
    // Making it current is what the "Add byte" action later reads.
    tree_->setCurrentIndex(index);
    configuration_.showTreeDescription(static_cast<std::size_t>(index.row()));
    showDescription();
    // Matches the model's flags: an entry that cannot be selected cannot be added from the menu
    // either.
    treeMenu_.addByte->setEnabled(configuration_.isSelectable(static_cast<std::size_t>(index.row())));
    treeMenu_.menu->popup(tree_->viewport()->mapToGlobal(at));
}

void dlgSet::showDescription() {
    description_->setPlainText(QString::fromStdString(configuration_.description()));
}

void dlgSet::refresh() {
    // Both models first, because the column widths are measured from their new texts.
    rows_->refresh();
    entries_->refresh();
    layOutColumns();
}

void dlgSet::done(int result) {
    // Commits before the base class closes the dialog, so an open address or swap is not lost.
    closeEditors();
    QDialog::done(result);
}

bool dlgSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // The focus reason tells the list's own pop-up apart from a real loss of focus.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == number_.editor)
            commitNumberBox();
        // The list's own pop-up takes the focus while it is open; that is no commit.
        else if (watched == swap_.editor && reason != Qt::PopupFocusReason &&
                 !swap_.editor->view()->isVisible())
            commitSwapList(false);
    }
    // Delete on the grid is always consumed, even where no row is removed, such as in the address
    // column or with no current cell.
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const QModelIndex current = grid_->currentIndex();
        if (current.isValid() && current.column() != SelectionRowsModel::MemoryAddressColumn)
            removeRow(current.row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void dlgSet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter never closes the dialog; in the address column it hands the focus back to
        // the grid, which commits an open address.
        const QModelIndex current = grid_->currentIndex();
        // In other columns, Enter does nothing.
        if (current.isValid() && current.column() == SelectionRowsModel::MemoryAddressColumn) {
            commitNumberBox();
            grid_->setFocus();
        }
        // Accepted so the event does not reach QDialog, whose default-button handling would close
        // the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

ParameterGrid::AdvancedDialog advancedConfigurationDialog(QWidget* parent) {
    // The dialog lives on the stack only during exec. Changes have already reached the core, so no
    // result is read.
    return [parent](AdvancedConfiguration& configuration) {
        dlgSet dialog(configuration, parent);
        dialog.exec();
    };
}

} // namespace korvan::gui
