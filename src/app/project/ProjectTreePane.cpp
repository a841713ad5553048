/*
 * Hosts the project tree view, keeps it in step with the session's tree editor and turns view
 * actions into editor calls. A selection made in the view reaches onSelectionChanged, which
 * selects in session_.tree and emits itemSelected. quiet_, set around model rebuilds and selection
 * clears, keeps those internal changes away from the editor. Add, delete, paste and add-command
 * call the editor first and then patch or rebuild the model. followEditorSelection, rebuild or
 * showTag then selects in the view what the editor now holds.
 */
#include "project/ProjectTreePane.h"

#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/ProjectTreeItem.h"
#include "project/ProjectTreeModel.h"
#include "shell/Session.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// A tree whose selection cannot be taken away by a Ctrl+click: an item is always what the
// grid shows, as long as one is selected.
class ProjectTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        // A click that would only deselect becomes NoUpdate, while a plain click, which both
        // selects and deselects, passes unchanged.
        const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
        if (command.testFlag(QItemSelectionModel::Deselect) && !command.testFlag(QItemSelectionModel::Select))
            return QItemSelectionModel::NoUpdate;
        return command;
    }
};

// The selection stays as visible when the tree loses the focus as while it has it.
void keepSelectionVisible(QWidget& view) {
    QPalette palette = view.palette();
    // Copies the active group's highlight colours into the inactive group.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view.setPalette(palette);
}

} // namespace

ProjectTreePane::ProjectTreePane(Session& session, QWidget* parent)
    : QWidget(parent), session_(session), view_(new ProjectTreeView(this)),
      model_(new ProjectTreeModel(view_)), menu_(new QMenu(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setModel(model_);
    view_->setHeaderHidden(true);
    view_->setUniformRowHeights(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setIconSize(QSize(18, 18));
    // Right-clicks emit customContextMenuRequested, which reaches showContextMenu.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setAccessibleName(tr("Project tree"));
    keepSelectionVisible(*view_);
    menu_->setAccessibleName(tr("Tree commands"));
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ProjectTreePane::onSelectionChanged);
    connect(view_, &QWidget::customContextMenuRequested, this, &ProjectTreePane::showContextMenu);
    // The pane filters the view's key presses for the menu, Enter and Delete keys.
    view_->installEventFilter(this);
}

ProjectTreePane::~ProjectTreePane() = default;

QSize ProjectTreePane::sizeHint() const {
    // A fixed preferred size of 250 by 500 pixels.
    return {250, 500};
}

void ProjectTreePane::setContextActions(const QList<QAction*>& actions) {
    menu_->clear();
    menu_->addActions(actions);
    // Six actions are expected in fixed positions: index 1 deletes a node and index 5 a command.
    // Any other count leaves the Delete key with nothing to trigger.
    deleteNodeAction_ = actions.size() == 6 ? actions[1] : nullptr;
    deleteCommandAction_ = actions.size() == 6 ? actions[5] : nullptr;
}

bool ProjectTreePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const bool shiftF10 = key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
    if (key.key() == Qt::Key_Menu || shiftF10) {
        showContextMenu(view_->visualRect(view_->currentIndex()).center());
        return true;
    }
    // Enter with a current item hands the keyboard to the grid.
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && view_->currentIndex().isValid()) {
        Q_EMIT gridRequested();
        return true;
    }
    // Delete with no modifier triggers the delete action matching the selection's kind, and only
    // if it is enabled; the key is consumed either way.
    if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
        const auto selection = session_.tree.selection();
        QAction* remove = !selection                                  ? nullptr
                          : selection->kind == TreeItemKind::Node    ? deleteNodeAction_
                          : selection->kind == TreeItemKind::Command ? deleteCommandAction_
                                                                     : nullptr;
        if (remove != nullptr && remove->isEnabled())
            remove->trigger();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectTreePane::setCommandChooser(ProjectTreeEditor::CommandChooser chooser) {
    chooser_ = std::move(chooser);
}

QTreeView* ProjectTreePane::treeView() const {
    return view_;
}

ProjectTreeModel* ProjectTreePane::model() const {
    return model_;
}

void ProjectTreePane::onSelectionChanged() {
    // Selection changes made while quiet_ is set never reach the editor.
    if (quiet_)
        return;
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    // An empty selection gives a null item and ends in selectionCleared.
    const ProjectTreeItem* item = selected.isEmpty() ? nullptr : model_->itemAt(selected.first());
    if (item == nullptr) {
        Q_EMIT selectionCleared();
        Q_EMIT flagsChanged();
        return;
    }
    label_ = QString::fromStdString(item->label);
    // The tag is copied: showing the item may rebuild the tree (a network mode switch).
    const TreeTag tag = item->tag;
    // The editor's selection is updated before itemSelected reaches the grid.
    session_.tree.select(tag, item->label);
    Q_EMIT itemSelected(tag, label_);
    Q_EMIT flagsChanged();
}

void ProjectTreePane::showContextMenu(const QPoint& position) {
    // The position is in viewport coordinates, which is why the popup maps it through the
    // viewport.
    const QModelIndex index = view_->indexAt(position);
    const ProjectTreeItem* item = model_->itemAt(index);
    if (item == nullptr)
        return;
    // A right-click on an unselected item selects it first, through onSelectionChanged, so the
    // menu acts on that item.
    if (!view_->selectionModel()->isSelected(index))
        selectIndex(index);
    // Items whose kind is None get no menu.
    if (item->tag.kind != TreeItemKind::None && !menu_->isEmpty())
        menu_->popup(view_->viewport()->mapToGlobal(position));
}

void ProjectTreePane::rebuildModel() {
    // quiet_ covers the model reset, so the selection it drops does not clear the editor's
    // selection.
    quiet_ = true;
    model_->setTree(buildProjectTree(session_.product));
    view_->expandAll();
    quiet_ = false;
}

void ProjectTreePane::selectIndex(const QModelIndex& index) {
    // Not done under quiet_: onSelectionChanged runs and the editor follows.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
}

void ProjectTreePane::clearViewSelection() {
    quiet_ = true;
    view_->selectionModel()->clear();
    quiet_ = false;
}

void ProjectTreePane::followEditorSelection() {
    const auto& selection = session_.tree.selection();
    // The view is cleared quietly first, so selecting the same index still changes the selection
    // and fires onSelectionChanged.
    const QModelIndex index = selection ? model_->findTag(*selection) : QModelIndex();
    clearViewSelection();
    if (index.isValid()) {
        selectIndex(index);
        return;
    }
    Q_EMIT selectionCleared();
    Q_EMIT flagsChanged();
}

void ProjectTreePane::rebuild(bool reselect) {
    rebuildModel();
    // Reselection goes by the last selected label, since the rebuilt items are new.
    const QModelIndex index = reselect && !label_.isEmpty() ? model_->findLabel(label_) : QModelIndex();
    if (index.isValid()) {
        selectIndex(index);
        return;
    }
    Q_EMIT selectionCleared();
    Q_EMIT flagsChanged();
}

void ProjectTreePane::resetSelection() {
    session_.tree.resetSelection();
    clearViewSelection();
    Q_EMIT selectionCleared();
    Q_EMIT flagsChanged();
}

void ProjectTreePane::selectFirstItem() {
    const QModelIndex first = model_->index(0, 0);
    // An empty tree has no first index, and nothing changes.
    if (!first.isValid())
        return;
    clearViewSelection();
    selectIndex(first);
}

void ProjectTreePane::showTag(const std::optional<TreeTag>& tag) {
    rebuildModel();
    QModelIndex index;
    if (tag) {
        index = model_->findTag(*tag);
        // When the exact tag is gone after the rebuild, the node is tried next and then the
        // channel. Example: a removed command's tag finds nothing, so the node holding it is
        // selected.
        if (!index.isValid() && tag->node != nullptr)
            index = model_->findTag({TreeItemKind::Node, nullptr, tag->channel, tag->node, nullptr});
        if (!index.isValid() && tag->channel != nullptr)
            index = model_->findTag({TreeItemKind::Channel, nullptr, tag->channel, nullptr, nullptr});
    }
    if (index.isValid()) {
        selectIndex(index);
        return;
    }
    // With no match, the editor's selection is cleared to agree with the empty view.
    session_.tree.clearSelection();
    Q_EMIT selectionCleared();
    Q_EMIT flagsChanged();
}

bool ProjectTreePane::showDifference(const DifferenceTarget& target) {
    std::optional<TreeTag> tag;
    // The network side is tried first; a matching channel replaces it.
    if (target.networkSide)
        tag = TreeTag{TreeItemKind::NetworkBus, &session_.product.networkBus(), nullptr, nullptr, nullptr};
    // Walks the channels, their current nodes and their commands, narrowing the tag at each deeper
    // match; a node that is not found leaves the channel's tag.
    for (CHartbus* channel : session_.product.channels()) {
        if (channel != target.channel)
            continue;
        tag = TreeTag{TreeItemKind::Channel, nullptr, channel, nullptr, nullptr};
        for (COrlaNode* node : channel->currentNodes()) {
            if (node != target.node)
                continue;
            tag = TreeTag{TreeItemKind::Node, nullptr, channel, node, nullptr};
            for (COrlaCommand* command : node->commands())
                if (command == target.command)
                    tag = TreeTag{TreeItemKind::Command, nullptr, channel, node, command};
        }
    }
    if (!tag)
        return false;
    showTag(tag);
    return true;
}

void ProjectTreePane::addNode() {
    const auto selection = session_.tree.selection();
    // The editor's addNode runs only when a channel is selected.
    const bool added = selection && selection->kind == TreeItemKind::Channel && session_.tree.addNode();
    if (added) {
        CHartbus* channel = selection->channel;
        // The new node is read as the last of the channel's current nodes.
        COrlaNode* node = channel->currentNodes().back();
        const QModelIndex channelIndex = model_->findTag(*selection);
        quiet_ = true;
        // Appended in place under quiet_ rather than rebuilding, so the selection and expansion
        // elsewhere stay as they are.
        model_->appendItem(channelIndex,
                           {{TreeItemKind::Node, nullptr, channel, node, nullptr}, node->nodeName(), {}});
        view_->expand(channelIndex);
        quiet_ = false;
    }
    Q_EMIT flagsChanged();
}

void ProjectTreePane::deleteNode() {
    removeSelected(TreeItemKind::Node, &ProjectTreeEditor::deleteNode);
}

void ProjectTreePane::deleteCommand() {
    removeSelected(TreeItemKind::Command, &ProjectTreeEditor::deleteCommand);
}

// remove is an editor member function that deletes the editor's current selection and answers
// whether it did.
void ProjectTreePane::removeSelected(TreeItemKind kind, bool (ProjectTreeEditor::*remove)()) {
    const auto selection = session_.tree.selection();
    if (!selection || selection->kind != kind) {
        Q_EMIT flagsChanged();
        return;
    }
    // The index is looked up before the removal changes the editor's selection.
    const QModelIndex index = model_->findTag(*selection);
    if (!(session_.tree.*remove)()) {
        Q_EMIT flagsChanged();
        return;
    }
    quiet_ = true;
    model_->removeItem(index);
    quiet_ = false;
    // The editor now holds a new selection or none, and the view follows it.
    followEditorSelection();
}

void ProjectTreePane::copyNode() {
    // The result is discarded; only the flags are refreshed.
    static_cast<void>(session_.tree.copyNode());
    Q_EMIT flagsChanged();
}

// Paste and Add Command leave the channel selected in the editor; the tree is built again
// and shows that selection.
void ProjectTreePane::pasteNode() {
    if (!session_.tree.pasteNode()) {
        Q_EMIT flagsChanged();
        return;
    }
    rebuildModel();
    followEditorSelection();
}

void ProjectTreePane::addCommand() {
    if (!chooser_) {
        Q_EMIT flagsChanged();
        return;
    }
    const auto before = session_.tree.selection();
    // The result is discarded; whether the selection moved decides what follows.
    static_cast<void>(session_.tree.addCommand(chooser_));
    // The editor moves to the channel whenever the dialog ran, confirmed or not.
    if (session_.tree.selection() == before) {
        Q_EMIT flagsChanged();
        return;
    }
    rebuildModel();
    followEditorSelection();
}

void ProjectTreePane::setSelectedLabel(const QString& label) {
    const auto selection = session_.tree.selection();
    const QModelIndex index = selection ? model_->findTag(*selection) : QModelIndex();
    // Nothing changes unless the selection is in the tree and the model accepts the new label.
    if (!index.isValid() || !model_->setLabel(index, label))
        return;
    label_ = label;
    // Copy Node reads the node's number from the selected label.
    session_.tree.select(*selection, label.toStdString());
    Q_EMIT flagsChanged();
}

} // namespace korvan::gui
