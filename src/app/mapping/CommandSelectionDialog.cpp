/*
 * Shows a modal dialog whose two lists mirror the offered and the selected command numbers held by
 * a CommandSelection, and moves commands between them only through that object. Every move,
 * whether from the arrow buttons, a double click, Enter or Delete, calls the core and then
 * showLists. showLists reconciles both widgets with the core's lists by number and reapplies the
 * filter. The filter hides offered entries through CommandSelection::matchesFilter and picks the
 * entry that Enter adds; eventFilter intercepts the keys of the filter and of both lists.
 * commandChooser wraps the dialog as a callback that yields selection.chosen() on OK and nullopt
 * otherwise.
 */
#include "mapping/CommandSelectionDialog.h"

#include "mapping/CommandSelection.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace korvan::gui {
namespace {

// Every item built by entryFor stores its command number under this role, and all matching between
// widget and core is done on that number.
constexpr int NumberRole = Qt::UserRole;

int numberOf(const QListWidgetItem* item) {
    return item->data(NumberRole).toInt();
}

// With SingleSelection there is at most one selected item; nullopt means nothing is selected, not
// command 0.
std::optional<int> selectedNumber(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    return numberOf(items.front());
}

// The item is created without a list; the list owns it once insertItem runs. It gets a tooltip
// only when commandName returns a non-empty name.
QListWidgetItem* entryFor(int number) {
    auto* item = new QListWidgetItem(QString::fromStdString(CommandSelection::entryText(number)));
    item->setData(NumberRole, number);
    if (const std::string name = CommandSelection::commandName(number); !name.empty())
        item->setToolTip(QString::fromStdString(name));
    return item;
}

// Brings the list widget in line with the core's list by removing and inserting entries,
// so that the entries that stay keep their place, selection and scroll position.
void showNumbers(QListWidget* list, const std::vector<int>& numbers) {
    // Step one walks backwards, so takeItem never shifts a row that is still to be visited, and
    // deletes every entry whose number the core no longer lists; takeItem hands ownership back,
    // hence the delete.
    for (int row = list->count() - 1; row >= 0; --row)
        if (std::find(numbers.begin(), numbers.end(), numberOf(list->item(row))) == numbers.end())
            delete list->takeItem(row);
    // Step two makes row i hold numbers[i]. Example: widget [5, 3, 9], core [3, 5, 9]: at row 0
    // the 5 does not match, the 3 at row 1 is deleted and a new 3 is inserted at row 0, giving [3,
    // 5, 9]; rows 1 and 2 then match and are kept.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int row = static_cast<int>(i);
        QListWidgetItem* item = list->item(row);
        if (item != nullptr && numberOf(item) == numbers[i])
            continue;
        // An entry further down with this number is out of order: it moves here.
        for (int later = row + 1; later < list->count(); ++later)
            if (numberOf(list->item(later)) == numbers[i]) {
                // The out-of-order entry is replaced by a new item rather than moved, so it does
                // not keep its selection.
                delete list->takeItem(later);
                break;
            }
        list->insertItem(row, entryFor(numbers[i]));
    }
}

// Both lists use single selection, which is what selectedNumber relies on; the caption doubles as
// object and accessible name.
QListWidget* commandList(const QString& caption) {
    auto* list = new QListWidget;
    list->setObjectName(caption);
    list->setAccessibleName(caption);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(190, 260);
    return list;
}

QLabel* captionOf(const QString& caption, QListWidget* list) {
    auto* label = new QLabel(caption);
    label->setBuddy(list);
    return label;
}

// Counts both the main Return key and the keypad Enter key.
bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

CommandSelectionDialog::CommandSelectionDialog(CommandSelection& selection, Prompt& prompt, QWidget* parent)
    : QDialog(parent), selection_(selection), prompt_(prompt) {
    setWindowTitle(QStringLiteral("Select the command"));
    setModal(true);

    offered_ = commandList(QStringLiteral("Command list"));
    selected_ = commandList(QStringLiteral("Selected command"));
    filter_ = new QLineEdit;
    filter_->setObjectName(QStringLiteral("Filter"));
    filter_->setAccessibleName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(QStringLiteral("Number or name"));
    filter_->setClearButtonEnabled(true);
    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"));
    filterLabel->setBuddy(filter_);
    auto* right = new QPushButton(QStringLiteral(">>"));
    auto* left = new QPushButton(QStringLiteral("<<"));
    // With autoDefault off, focusing an arrow never makes it the dialog's default button, so Enter
    // keeps going to OK.
    for (QPushButton* button : {right, left}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("Description"));
    description_->setAccessibleName(QStringLiteral("Description"));
    description_->setReadOnly(true);
    // Fixed at four text lines plus 12 pixels, so long descriptions scroll instead of growing the
    // dialog.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 4 + 12);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // OK is pressed by any Enter that eventFilter lets through.
    ok->setDefault(true);

    QGridLayout* lists = layOutLists(filterLabel, right, left);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(description_);
    layout->addWidget(buttons);

    connectControls(right, left, buttons);

    // Tab runs filter, command list, arrows, selected list, description, OK, then the button box's
    // last button.
    setTabOrder(filter_, offered_);
    setTabOrder(offered_, right);
    setTabOrder(right, left);
    setTabOrder(left, selected_);
    setTabOrder(selected_, description_);
    setTabOrder(description_, ok);
    setTabOrder(ok, buttons->buttons().constLast());
    filter_->setFocus();

    // Fills both lists only after the signals are connected; the filter is still empty, so
    // applyFilter returns before picking an entry.
    showLists();
}

// The two lists side by side with the arrows between them; the filter sits over the command
// list only, and both lists start on the same line.
QGridLayout* CommandSelectionDialog::layOutLists(QLabel* filterLabel, QPushButton* right, QPushButton* left) {
    // Stretches above and below centre the two arrows vertically beside the lists.
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(right);
    arrows->addWidget(left);
    arrows->addStretch();

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_, 1);
    auto* lists = new QGridLayout;
    lists->addLayout(filterRow, 0, 0);
    lists->addWidget(captionOf(QStringLiteral("Command list"), offered_), 1, 0);
    lists->addWidget(captionOf(QStringLiteral("Selected command"), selected_), 1, 2);
    lists->addWidget(offered_, 2, 0);
    lists->addLayout(arrows, 2, 1);
    lists->addWidget(selected_, 2, 2);
    // Only the two list columns and the list row stretch, so the arrow column and caption row keep
    // their natural size.
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    lists->setRowStretch(2, 1);

    return lists;
}

void CommandSelectionDialog::connectControls(QPushButton* right, QPushButton* left,
                                             QDialogButtonBox* buttons) {
    connect(right, &QPushButton::clicked, this, &CommandSelectionDialog::moveRight);
    connect(left, &QPushButton::clicked, this, &CommandSelectionDialog::moveLeft);
    // A double click acts on the clicked item's own number rather than on the selection.
    connect(offered_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveNumberRight(numberOf(item)); });
    connect(selected_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveNumberLeft(numberOf(item)); });
    for (QListWidget* list : {offered_, selected_})
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] { describeSelection(list); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(filter_, &QLineEdit::textChanged, this, &CommandSelectionDialog::applyFilter);
    // The casts give the initializer list one common element type; each watched widget's key
    // presses then reach eventFilter before the widget sees them.
    for (QObject* watched :
         {static_cast<QObject*>(filter_), static_cast<QObject*>(offered_), static_cast<QObject*>(selected_)})
        watched->installEventFilter(this);
}

bool CommandSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; returning true below consumes a key so neither the widget
    // nor the default button sees it.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == filter_) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Navigation keys typed in the filter move the pick in the command list, so the focus
            // never has to leave the field.
            QCoreApplication::sendEvent(offered_, event);
            return true;
        default:
            break;
        }
        // With an empty filter Enter goes on to OK, as in any dialog.
        if (isEnter(key) && !filter_->text().trimmed().isEmpty()) {
            // The filter is emptied for the next command only when one was added.
            const std::size_t chosen = selection_.selectedList().size();
            // The selected count is compared before and after the move: with no pick, or when the
            // core adds nothing, the count stays the same and the typed text is kept.
            moveRight();
            if (selection_.selectedList().size() != chosen)
                filter_->clear();
            return true;
        }
    } else if (watched == offered_ && isEnter(key)) {
        moveRight();
        return true; // the list would pass Enter on to OK
    } else if (watched == selected_ && (isEnter(key) || key->key() == Qt::Key_Delete)) {
        // Enter or Delete in the selected list sends its selected entry back to the command list.
        moveLeft();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CommandSelectionDialog::applyFilter() {
    const std::string filter = filter_->text().trimmed().toStdString();
    // True only for all-digit text such as "48"; "4a" and the empty filter are treated as words.
    const bool number =
        !filter.empty() && std::ranges::all_of(filter, [](char c) { return c >= '0' && c <= '9'; });
    QListWidgetItem* picked = nullptr;
    for (int row = 0; row < offered_->count(); ++row) {
        QListWidgetItem* item = offered_->item(row);
        const bool kept = CommandSelection::matchesFilter(numberOf(item), filter);
        item->setHidden(!kept);
        // A number picks only the entry whose number prints exactly as typed: "4" picks 4 and not
        // 48, and "04" picks nothing because std::to_string(4) is "4". Words pick the first entry
        // matchesFilter keeps.
        const bool pick = number ? std::to_string(numberOf(item)) == filter : kept;
        if (pick && picked == nullptr)
            picked = item;
    }
    // With an empty filter the visibility is still updated, but the current entry and selection
    // are left alone.
    if (filter.empty())
        return;
    // Each change of the filter picks the entry Enter adds: the number typed itself (none when
    // the node holds it, so that Enter never adds a neighbour by surprise), or for words the
    // first entry kept. The arrow keys pick another.
    if (picked != nullptr) {
        // ClearAndSelect makes the pick both current and the only selected item, which is what
        // selectedNumber reads when Enter calls moveRight.
        offered_->setCurrentItem(picked, QItemSelectionModel::ClearAndSelect);
        offered_->scrollToItem(picked);
    } else {
        // Clearing the selection makes a later Enter pass nullopt to the core.
        offered_->setCurrentItem(nullptr);
        offered_->clearSelection();
    }
}

void CommandSelectionDialog::moveRight() {
    // When nothing is selected, nullopt is passed on to the core unchanged.
    moveNumberRight(selectedNumber(offered_));
}

void CommandSelectionDialog::moveLeft() {
    moveNumberLeft(selectedNumber(selected_));
}

void CommandSelectionDialog::moveNumberRight(std::optional<int> number) {
    // Only the move to the right hands the core the Prompt; either move ends with both lists
    // redrawn.
    selection_.moveRight(number, prompt_);
    showLists();
}

void CommandSelectionDialog::moveNumberLeft(std::optional<int> number) {
    selection_.moveLeft(number);
    showLists();
}

void CommandSelectionDialog::showLists() {
    // Both lists are rebuilt before applyFilter, so hiding and picking work on the current
    // entries.
    showNumbers(offered_, selection_.offeredList());
    showNumbers(selected_, selection_.selectedList());
    applyFilter();
}

void CommandSelectionDialog::describeSelection(const QListWidget* list) {
    // An entry leaving its list takes its selection with it; the text stays until the
    // engineer selects another entry.
    if (const std::optional<int> number = selectedNumber(list)) {
        const std::string_view text = CommandSelection::description(*number);
        // The view's size is passed explicitly, so the text need not be null-terminated.
        description_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

ProjectTreeEditor::CommandChooser commandChooser(QWidget* parent, Prompt& prompt) {
    // The prompt is captured by reference and must outlive the returned chooser; the dialog lives
    // on the stack for one exec, and the flags are read from the selection only when it was
    // accepted.
    return [parent, &prompt](CommandSelection& selection) -> std::optional<std::array<bool, 255>> {
        CommandSelectionDialog dialog(selection, prompt, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return selection.chosen();
    };
}

} // namespace korvan::gui
