/*
 * Shows a two-column table over ParameterGridModel and places three widgets over the table's
 * viewport: a line edit, a drop-down list and a Configuration button, each positioned by
 * valueCellGeometry. A click, or an opening key routed through handleGridKey, reaches clickCell,
 * which asks the ParameterGrid what the cell does and opens the matching editor. editRow_ together
 * with editing_ or choosing_ records which editor is open. The edit box commits when it loses the
 * focus to anything but a popup. The list commits on a pick and cancels when it closes without
 * one. Each commit redraws, then signals tell the surrounding panes about annotation, label, tree
 * and flag changes.
 */
#include "project/ParameterGridView.h"

#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "project/ParameterGridModel.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

namespace korvan::gui {

// The drop-down list over a value cell; tells its view when the list closes, picked or not.
class GridChoiceList : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Called after each close of the drop-down; when empty, nothing is called, and the view's
    // destructor empties it.
    std::function<void()> popupClosed;

    void hidePopup() override {
        QComboBox::hidePopup();
        if (popupClosed)
            popupClosed();
    }
};

namespace {

constexpr int wheelNotch = 120;

// A popup (the edit box's own menu, the list's drop-down) takes the focus only for a while.
bool losesFocus(const QEvent& event) {
    // A focus loss caused by a popup opening answers false, so the editor stays open and nothing
    // is committed.
    return event.type() == QEvent::FocusOut &&
           static_cast<const QFocusEvent&>(event).reason() != Qt::PopupFocusReason;
}

} // namespace

// The view and the model both hold session.grid, so they always read the same rows.
ParameterGridView::ParameterGridView(Session& session, QWidget* parent)
    : QWidget(parent), grid_(session.grid), table_(new QTableView(this)),
      model_(new ParameterGridModel(session.grid, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);

    table_->setModel(model_);
    table_->setAccessibleName(tr("Parameters"));
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    // Two columns of equal width that together fill the view.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 12 pixels, and the Fixed mode keeps every row at that
    // height.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 12);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling per item makes the vertical scroll bar's value a row count, which scrollByWheel
    // relies on when it subtracts whole notches.
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The current cell shows by its focus frame; a highlight would hide the white and grey.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Qt's own editors are off: every edit goes through clickCell and the overlay widgets.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid; within an open editor it commits and goes to the next row.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    // The table's filter handles key presses; the viewport's filter handles wheel and resize
    // events, as eventFilter shows.
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    connect(table_, &QAbstractItemView::clicked, this, &ParameterGridView::clickCell);
    // The overlays sit at fixed geometry inside the viewport, so they must be moved whenever the
    // view scrolls or a column is resized.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ParameterGridView::placeOverlays);
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
            &ParameterGridView::placeOverlays);

    // Parenting to the viewport puts the overlays in viewport coordinates, the same ones
    // visualRect returns.
    QWidget* cells = table_->viewport();
    overlays_.edit = new QLineEdit(cells);
    overlays_.edit->setFrame(false);
    overlays_.edit->hide();
    overlays_.edit->installEventFilter(this);
    // Each keystroke re-checks the text, so the red frame tracks the text as it is typed.
    connect(overlays_.edit, &QLineEdit::textEdited, this, &ParameterGridView::markTypedText);
    // The Info pane follows the current row, moved by the keyboard or a click.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    Q_EMIT annotationChanged(QString::fromStdString(grid_.helpText(current.row())));
            });

    overlays_.list = new GridChoiceList(cells);
    overlays_.list->hide();
    overlays_.list->installEventFilter(this);
    // activated fires only on a user's pick, not on the setCurrentIndex(0) in openChoiceList.
    connect(overlays_.list, &QComboBox::activated, this, &ParameterGridView::commitChoice);
    // A list closed without a pick is cancelled once the pick, if any, has been handled.
    overlays_.list->popupClosed = [this] {
        // The deferral lets a pick's activated, which arrives after hidePopup, run commitChoice
        // first; that clears choosing_, so this cancel does nothing. A popup that is visible again
        // is also left alone.
        QTimer::singleShot(0, this, [this] {
            if (choosing_ && !overlays_.list->view()->isVisible())
                cancelChoiceList();
        });
    };

    overlays_.button = new QPushButton(tr("Configuration"), cells);
    overlays_.button->setAccessibleName(overlays_.button->text());
    overlays_.button->setFocusPolicy(Qt::NoFocus);
    overlays_.button->hide();
}

// The editors lose the focus while the view goes: nothing is left to commit or cancel then.
ParameterGridView::~ParameterGridView() {
    editing_ = false;
    choosing_ = false;
    // Emptied so that a popup closing while the children are being destroyed calls nothing on this
    // view.
    overlays_.list->popupClosed = nullptr;
}

void ParameterGridView::setAdvancedDialog(ParameterGrid::AdvancedDialog dialog) {
    dialog_ = std::move(dialog);
}

QTableView* ParameterGridView::table() const {
    return table_;
}

QLineEdit* ParameterGridView::editBox() const {
    return overlays_.edit;
}

QComboBox* ParameterGridView::choiceList() const {
    return overlays_.list;
}

// Example: a cell at (200, 60) in a 200-pixel column with 30-pixel rows gives x 200, y 60, width
// 180 and height 31.
QRect ParameterGridView::editorGeometry(const QRect& cell, int columnWidth, int rowHeight) {
    return {cell.left(), cell.top(), columnWidth - FreeCellPart, rowHeight + 1};
}

QRect ParameterGridView::valueCellGeometry(int row) const {
    // visualRect places the cell within the viewport; the width comes from the column, not from
    // the possibly clipped rectangle.
    const QRect cell = table_->visualRect(model_->index(row, ParameterGridModel::ValueColumn));
    return editorGeometry(cell, table_->columnWidth(ParameterGridModel::ValueColumn), table_->rowHeight(row));
}

void ParameterGridView::showItem(const korvan::TreeTag& tag, const QString& label) {
    hideEditors();
    overlays_.button->hide();
    // The grid is switched before the view refreshes, so redraw reads the new item's rows.
    grid_.show(tag, label.toStdString());
    tag_ = tag;
    label_ = label;
    // A new item starts at its first row, with no cell of the previous item marked.
    table_->setCurrentIndex({});
    table_->scrollToTop();
    redraw();
    // An empty annotation clears the Info pane, since no row is current yet.
    Q_EMIT annotationChanged(QString());
    // Showing the network side applies its protocol's flags.
    if (tag.kind == TreeItemKind::NetworkBus)
        Q_EMIT flagsChanged();
}

void ParameterGridView::clear() {
    hideEditors();
    grid_.clear();
    tag_.reset();
    label_.clear();
    table_->setCurrentIndex({});
    redraw();
    Q_EMIT annotationChanged(QString());
}

void ParameterGridView::redraw() {
    model_->refresh();
    showConfigurationButton();
}

void ParameterGridView::showConfigurationButton() {
    // Only the advanced layout has the button, and it always sits over row 6's value cell.
    if (!grid_.showsAdvancedLayout()) {
        overlays_.button->hide();
        return;
    }
    overlays_.button->setGeometry(valueCellGeometry(6));
    overlays_.button->show();
}

// Called on scroll, column resize and viewport resize; it moves only the overlays in use to their
// row's new position.
void ParameterGridView::placeOverlays() {
    if (editing_)
        overlays_.edit->setGeometry(valueCellGeometry(editRow_));
    if (choosing_)
        overlays_.list->setGeometry(valueCellGeometry(editRow_));
    if (overlays_.button->isVisible())
        overlays_.button->setGeometry(valueCellGeometry(6));
}

void ParameterGridView::hideEditors() {
    editing_ = false;
    choosing_ = false;
    overlays_.edit->hide();
    // Closing the popup triggers popupClosed, but its deferred cancel finds choosing_ already
    // false.
    overlays_.list->hidePopup();
    overlays_.list->hide();
    overlays_.list->clear();
}

void ParameterGridView::clickCell(const QModelIndex& index) {
    // cellClicked is emitted before the click is handled, and an open list is dropped first, so a
    // click elsewhere cancels it.
    showConfigurationButton();
    Q_EMIT cellClicked();
    cancelChoiceList();
    if (!index.isValid())
        return;
    // The grid picks the action from the row and column; the annotation is read after the click,
    // so it reflects the clicked cell.
    const CellAction action = grid_.clickCell(index.row(), index.column());
    Q_EMIT annotationChanged(QString::fromStdString(grid_.annotation()));
    switch (action) {
    case CellAction::EditText:
        openEditBox(index.row());
        break;
    case CellAction::ChooseFromList:
        openChoiceList(index.row());
        break;
    case CellAction::OpenAdvanced:
        openAdvancedConfiguration();
        break;
    case CellAction::None:
        break;
    }
}

void ParameterGridView::openEditBox(int row) {
    // Precondition: row is a valid index into grid_.rows().
    const GridRow& shown = grid_.rows()[static_cast<std::size_t>(row)];
    editRow_ = row;
    overlays_.edit->setText(QString::fromStdString(shown.value));
    overlays_.edit->setAccessibleName(QString::fromStdString(shown.name));
    // The accepted range is the row's help text ("0~255"), shown while typing.
    const QString help = QString::fromStdString(grid_.helpText(row));
    overlays_.edit->setToolTip(help);
    overlays_.edit->setPlaceholderText(help);
    // The starting value is checked too, so a stored value the grid refuses is framed in red at
    // once.
    markTypedText(overlays_.edit->text());
    overlays_.edit->setGeometry(valueCellGeometry(row));
    overlays_.edit->show();
    overlays_.edit->raise();
    // editing_ is set just before the focus moves in, so only the edit box's own later focus loss
    // commits.
    editing_ = true;
    overlays_.edit->setFocus(Qt::OtherFocusReason);
    overlays_.edit->selectAll();
}

void ParameterGridView::markTypedText(const QString& text) {
    const bool accepted = grid_.acceptsText(text.toStdString());
    overlays_.edit->setStyleSheet(accepted ? QString()
                                           : QStringLiteral("QLineEdit { border: 2px solid #d00000; }"));
    // Exposes the same accepted state as a dynamic property on the edit box.
    overlays_.edit->setProperty("refused", !accepted);
}

void ParameterGridView::cancelEditBox() {
    if (!editing_)
        return;
    // editing_ is cleared before hiding, so the focus-out that hiding causes finds commitEditBox
    // returning early, and the typed text is dropped.
    editing_ = false;
    overlays_.edit->hide();
    table_->setFocus(Qt::OtherFocusReason);
}

bool ParameterGridView::handleEditKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Losing the focus commits.
        table_->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // The row is read before the focus moves; focusing the table commits the text through the
        // focus-out filter.
        const int row = editRow_;
        table_->setFocus(Qt::OtherFocusReason);
        // Example: on 10 rows, Tab on row 3 goes to row 4, Backtab on row 0 stays on row 0, and
        // Tab on row 9 stays on row 9.
        const int next = std::clamp(row + (key.key() == Qt::Key_Tab ? 1 : -1), 0, model_->rowCount() - 1);
        table_->setCurrentIndex(model_->index(next, ParameterGridModel::ValueColumn));
        return true;
    }
    case Qt::Key_Escape:
        cancelEditBox();
        return true;
    default:
        return false;
    }
}

void ParameterGridView::focusFirstRow() {
    table_->setFocus(Qt::OtherFocusReason);
    if (!table_->currentIndex().isValid())
        table_->setCurrentIndex(model_->index(0, ParameterGridModel::ValueColumn));
}

bool ParameterGridView::handleGridKey(const QKeyEvent& key) {
    // Escape returns the keyboard to the tree only when no editor is open; with one open, the
    // editor's own handling applies.
    if (key.key() == Qt::Key_Escape && !editing_ && !choosing_) {
        Q_EMIT treeRequested();
        return true;
    }
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid() || editing_ || choosing_)
        return false;
    // Alt+Down opens the editor only when Alt is the sole modifier.
    const bool altDown = key.key() == Qt::Key_Down && key.modifiers() == Qt::AltModifier;
    const bool opens =
        key.key() == Qt::Key_F2 || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || altDown;
    const QString typed = key.text();
    // Only a printable first character without Ctrl or Alt counts as typing, so shortcuts are not
    // taken as text.
    const bool typing = !opens && !typed.isEmpty() && typed.at(0).isPrint() &&
                        (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (!opens && !typing)
        return false;
    // The editor always opens on the value column, whichever column is current.
    clickCell(model_->index(current.row(), ParameterGridModel::ValueColumn));
    // A typed character replaces the value, as in a spreadsheet.
    if (typing && editing_) {
        overlays_.edit->setText(typed);
        markTypedText(typed);
    }
    return true;
}

void ParameterGridView::commitEditBox() {
    if (!editing_)
        return;
    // Cleared before hiding, so the focus-out that hiding causes does not commit a second time.
    editing_ = false;
    const QString text = overlays_.edit->text();
    overlays_.edit->hide();
    const ResultCode code = grid_.commitText(text.toStdString());
    redraw();
    // Row 0 of a node is its naming row: after a successful commit, the tree label follows
    // nodeName when it differs.
    if (succeeded(code) && tag_ && tag_->kind == TreeItemKind::Node && editRow_ == 0 &&
        tag_->node != nullptr) {
        const QString name = QString::fromStdString(tag_->node->nodeName());
        if (name != label_) {
            label_ = name;
            Q_EMIT selectedLabelChanged(name);
        }
    }
    // Sent whatever the commit's result.
    Q_EMIT flagsChanged();
}

void ParameterGridView::openChoiceList(int row) {
    const GridRow& shown = grid_.rows()[static_cast<std::size_t>(row)];
    editRow_ = row;
    overlays_.list->clear();
    // Precondition: a list row's item is non-null; its choices fill the list in order.
    for (const std::string& choice : shown.item->choices())
        overlays_.list->addItem(QString::fromStdString(choice));
    overlays_.list->setAccessibleName(QString::fromStdString(shown.name));
    overlays_.list->setGeometry(valueCellGeometry(row));
    // The list always starts on its first entry, not on the cell's current value.
    overlays_.list->setCurrentIndex(0);
    overlays_.list->show();
    overlays_.list->raise();
    // choosing_ is set before the popup opens, so the deferred check in popupClosed sees the list
    // as open.
    choosing_ = true;
    overlays_.list->setFocus(Qt::OtherFocusReason);
    overlays_.list->showPopup();
}

void ParameterGridView::commitChoice(int entry) {
    if (!choosing_)
        return;
    choosing_ = false;
    // The text and row are read before hide and clear empty the list.
    const QString text = overlays_.list->itemText(entry);
    const int row = editRow_;
    overlays_.list->hide();
    overlays_.list->clear();
    const ListCommitEffect effect =
        grid_.commitChoice(entry >= 0 ? std::optional<std::string>(text.toStdString()) : std::nullopt);
    redraw();
    if (effect.rebuildTree)
        Q_EMIT treeRebuildRequested();
    // After the model refresh, the focus returns to the same row's value cell.
    table_->setCurrentIndex(model_->index(row, ParameterGridModel::ValueColumn));
    table_->setFocus(Qt::OtherFocusReason);
    Q_EMIT flagsChanged();
}

void ParameterGridView::cancelChoiceList() {
    if (!choosing_)
        return;
    choosing_ = false;
    // The focus is taken back only if the list had it, so a cancel caused by a click elsewhere
    // leaves the focus where that click put it.
    const bool hadFocus = overlays_.list->hasFocus();
    overlays_.list->hide();
    overlays_.list->clear();
    if (hadFocus)
        table_->setFocus(Qt::OtherFocusReason);
}

void ParameterGridView::openAdvancedConfiguration() {
    // With no dialog set, the Configuration cell does nothing.
    if (!dialog_)
        return;
    // Editors are hidden on both sides of the dialog call, so none is open when the grid is
    // redrawn.
    hideEditors();
    grid_.openAdvancedConfiguration(dialog_);
    hideEditors();
    redraw();
    // Row 6 is the Configuration row of the advanced layout; the focus lands on its name cell.
    table_->setCurrentIndex(model_->index(6, ParameterGridModel::NameColumn));
}

bool ParameterGridView::scrollByWheel(const QWheelEvent& event) {
    // One row per notch, whatever the desktop's lines-per-notch setting.
    wheelRemainder_ += event.angleDelta().y();
    // Example: three 40-unit deltas make 120 only on the third event, giving one notch and a
    // remainder of 0; a single -240 delta gives -2 notches and scrolls two rows down.
    const int notches = wheelRemainder_ / wheelNotch;
    wheelRemainder_ -= notches * wheelNotch;
    QScrollBar* bar = table_->verticalScrollBar();
    bar->setValue(bar->value() - notches);
    // The wheel event is always consumed, so Qt's default scrolling adds nothing.
    return true;
}

// Viewport resizes move the overlays one event-loop turn later, once the table has laid out its
// new column widths.
bool ParameterGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == overlays_.edit && event->type() == QEvent::KeyPress &&
        handleEditKey(static_cast<QKeyEvent&>(*event)))
        return true;
    // The edit box commits on any focus loss that is not to a popup.
    if (watched == overlays_.edit && losesFocus(*event))
        commitEditBox();
    else if (watched == overlays_.list && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent&>(*event).key() == Qt::Key_Escape &&
             !overlays_.list->view()->isVisible()) {
        // Escape cancels only with the popup closed; while it is open, the combo box handles
        // Escape by closing it.
        cancelChoiceList();
        return true;
    } else if (watched == overlays_.list && losesFocus(*event) && !overlays_.list->view()->isVisible())
        cancelChoiceList();
    else if (watched == table_ && event->type() == QEvent::KeyPress)
        return handleGridKey(static_cast<QKeyEvent&>(*event)) || QWidget::eventFilter(watched, event);
    else if (watched == table_->viewport() && event->type() == QEvent::Wheel)
        return scrollByWheel(static_cast<QWheelEvent&>(*event));
    else if (watched == table_->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &ParameterGridView::placeOverlays);
    return QWidget::eventFilter(watched, event);
}

} // namespace korvan::gui
