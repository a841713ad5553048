/*
 * Runs the Diagnose window: a tree of the product's buses and nodes, a list of the selected item's
 * readings, and the Refresh, Reset and periodic buttons. start() gets a link from linkFactory_;
 * Ethernet shows at once, while a serial port is first opened on the worker, and showOpened then
 * resets the state and rebuilds the tree. Selecting an item or pressing a button runs a job
 * through pending_, and the one-second timer runs a job straight on worker_ only when it is idle.
 * Each job captures the selection counter and a QPointer to the window, so a result for an older
 * selection or a deleted window fills nothing.
 */
#include "tools/CDlgDiagnose.h"

#include "link/GatewayLink.h"
#include "link/LinkMessages.h"
#include "model/CHartbus.h"
#include "model/CProductTarn.h"
#include "model/GatewayModel.h"
#include "session/GatewayTarget.h"
#include "shell/Session.h"
#include "support/PendingJob.h"
#include "tools/CDlgCommandIOData.h"
#include "tools/ItemValueModel.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// ItemRole holds a raw pointer into treeItems_, and ErrorRole holds whether the node's last status
// had an error. These pointers hold only until rebuildTree clears the model and replaces
// treeItems_.
constexpr int ItemRole = Qt::UserRole + 1;
constexpr int ErrorRole = Qt::UserRole + 2;
constexpr int IconSize = 18;

// The strip of tree images: 0 the buses, 1 a node, 2 a node whose last status had an error.
QIcon treeImage(int image) {
    // Any value other than 0 or 1 gives the error image; markNode passes 2 for a node with an
    // error.
    switch (image) {
    case 0:
        return QIcon(QStringLiteral(":/icons/tree-bus.svg"));
    case 1:
        return QIcon(QStringLiteral(":/icons/tree-node.svg"));
    default:
        return QIcon(QStringLiteral(":/icons/tree-node-error.svg"));
    }
}

// An index without ItemRole data, such as an invalid one, yields null, and selectItem stops on
// that.
const ProjectTreeItem* itemOf(const QModelIndex& index) {
    return static_cast<const ProjectTreeItem*>(index.data(ItemRole).value<const void*>());
}

// The link follows the model: the tree's selection sets the state's link kind back to
// serial (the project tree does it after the upload), but a TCP model is reached over TCP.
std::unique_ptr<GatewayLink> linkForModel(Session& session) {
    return makeLink(session.gateway());
}

// A tag without a channel gives an empty name, which is still passed to the state's select.
std::string channelNameOf(const TreeTag& tag) {
    return tag.channel != nullptr ? tag.channel->busName() : std::string();
}

} // namespace

// linkFactory_ starts as linkForModel, and setLinkFactory can replace it. The timer is only set up
// here; showOpened starts it.
CDlgDiagnose::CDlgDiagnose(Session& session, CDlgCommandIOData* ioWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), ioWindow_(ioWindow), linkFactory_(&linkForModel),
      worker_(session.prompt()) {
    build();
    timer_.setInterval(TickMs);
    connect(&timer_, &QTimer::timeout, this, &CDlgDiagnose::tick);
}

// The timer stops before the worker is cancelled, so no tick can start a read during teardown.
CDlgDiagnose::~CDlgDiagnose() {
    timer_.stop();
    worker_.cancel();
}

void CDlgDiagnose::build() {
    setObjectName(QStringLiteral("CDlgDiagnose"));
    setWindowTitle(QStringLiteral("Diagnose "));
    setAccessibleName(QStringLiteral("Diagnose"));
    buildViews();
    QGroupBox* operation = buildOperation();
    // pending_ holds a button's exchange until worker_'s exchange in flight ends. It must have the
    // worker before any button can run a read.
    pending_ = new PendingJob<ExchangeWorker>(this);
    pending_->setWorker(&worker_);

    auto* panes = new QHBoxLayout;
    panes->addWidget(tree_, 1);
    panes->addWidget(list_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addWidget(operation);
    resize(620, 420);
}

// The tree of buses and nodes, and the list of the selected item's values.
void CDlgDiagnose::buildViews() {
    treeModel_ = new QStandardItemModel(this);
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setAccessibleName(QStringLiteral("Buses and nodes"));
    tree_->setModel(treeModel_);
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(IconSize, IconSize));
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setMinimumWidth(180);
    // A change of current item drives every read of a new selection; rebuildTree blocks these
    // signals while it refills the tree.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { selectItem(current); });

    rowsModel_ = new ItemValueModel(this);
    rowsModel_->setCentred(true);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setAccessibleName(QStringLiteral("Diagnosis"));
    list_->setModel(rowsModel_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->setColumnWidth(0, ItemWidth);
    list_->setColumnWidth(1, ValueWidth);
    // The minimum width is 150 + 170 + 4 = 324 pixels, from this class's ItemWidth and ValueWidth.
    list_->setMinimumWidth(ItemWidth + ValueWidth + 4);
    connect(list_, &QTableView::doubleClicked, this, &CDlgDiagnose::openCommandData);
}

QGroupBox* CDlgDiagnose::buildOperation() {
    auto* box = new QGroupBox(QStringLiteral("Operation"), this);
    box->setAccessibleName(box->title());
    operation_.refresh = new QPushButton(QStringLiteral("Refresh"), box);
    operation_.refresh->setObjectName(QStringLiteral("refresh"));
    operation_.reset = new QPushButton(QStringLiteral("Reset"), box);
    operation_.reset->setObjectName(QStringLiteral("reset"));
    operation_.periodic = new QPushButton(QString::fromUtf8(DiagnoseState::PeriodicLabel), box);
    operation_.periodic->setObjectName(QStringLiteral("periodic"));
    for (QPushButton* button : {operation_.refresh, operation_.reset, operation_.periodic}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    // The button changes its label: wide enough for the longest, with room around it.
    int labelWidth = 0;
    // The label changes with the periodic state, so the widest of the three labels plus 32 pixels
    // is reserved; the button then never resizes.
    for (const std::string_view label :
         {DiagnoseState::PeriodicLabel, DiagnoseState::KeepOnUpdating, DiagnoseState::StopUpdating})
        labelWidth = std::max(labelWidth,
                              operation_.periodic->fontMetrics().horizontalAdvance(QString::fromUtf8(label)));
    operation_.periodic->setMinimumWidth(labelWidth + 32);
    // Both stay disabled until selectItem enables them from the state of a readable selection.
    operation_.refresh->setEnabled(false);
    operation_.reset->setEnabled(false);
    connect(operation_.refresh, &QPushButton::clicked, this, &CDlgDiagnose::refresh);
    connect(operation_.reset, &QPushButton::clicked, this, &CDlgDiagnose::reset);
    connect(operation_.periodic, &QPushButton::clicked, this, &CDlgDiagnose::togglePeriodic);
    auto* buttons = new QHBoxLayout(box);
    buttons->addWidget(operation_.refresh);
    buttons->addWidget(operation_.reset);
    buttons->addWidget(operation_.periodic);
    buttons->addStretch(1);
    operation_.openAsProject = new QPushButton(QStringLiteral("Open as Project"), box);
    operation_.openAsProject->setObjectName(QStringLiteral("openAsProject"));
    operation_.openAsProject->setAccessibleName(operation_.openAsProject->text());
    operation_.openAsProject->setToolTip(
        QStringLiteral("Make the gateway's configuration the project of the main window"));
    operation_.openAsProject->setAutoDefault(false);
    // Hidden until rebuildTree shows it, which happens only when a gateway configuration was
    // given.
    operation_.openAsProject->hide();
    connect(operation_.openAsProject, &QPushButton::clicked, this, &CDlgDiagnose::openAsProjectRequested);
    buttons->addWidget(operation_.openAsProject);
    return box;
}

void CDlgDiagnose::start(std::unique_ptr<CProductTarn> gateway) {
    // Already open: the window comes to the front, the configuration passed in is destroyed with
    // the parameter, and the one shown stays.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    gateway_ = std::move(gateway);
    start();
}

const CProductTarn& CDlgDiagnose::product() const {
    return gateway_ ? *gateway_ : session_.product;
}

void CDlgDiagnose::start() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // The single-shot connection calls start again once the worker is idle and then disconnects
    // itself.
    if (worker_.busy()) {
        // The exchange of an earlier opening is still ending: open once it has.
        connect(&worker_, &ExchangeWorker::idle, this, qOverload<>(&CDlgDiagnose::start),
                Qt::SingleShotConnection);
        return;
    }
    std::unique_ptr<GatewayLink> link = linkFactory_(session_);
    // Without a link nothing shows and no signal is emitted.
    if (!link)
        return;
    const bool ethernet = link->isEthernet();
    worker_.setLink(std::move(link));
    if (ethernet) {
        showOpened();
        return;
    }
    // The result closure runs later, back in the window. If the window is gone by then, it does
    // nothing. On failure the message is shown in the job, and closed() is emitted although the
    // window never showed.
    QPointer<CDlgDiagnose> window(this);
    (void)worker_.run([window](GatewayLink& opening, Prompt& prompt, const OperationContext&) {
        const bool open = opening.open() == ResultCode::Success;
        if (!open)
            prompt.message(link_text::openPortFailed);
        return ExchangeWorker::Result([window, open] {
            if (window == nullptr)
                return;
            if (open)
                window->showOpened();
            else
                Q_EMIT window->closed();
        });
    });
}

void CDlgDiagnose::showOpened() {
    // The state starts afresh, and selection_ is bumped so that a reading still coming from an
    // earlier opening fills no list.
    state_ = DiagnoseState{};
    ++selection_;
    shownRows_.clear();
    rowsModel_->clear();
    operation_.periodic->setText(QString::fromUtf8(DiagnoseState::PeriodicLabel));
    operation_.periodic->setAccessibleName(operation_.periodic->text());
    operation_.periodic->setToolTip(QString::fromUtf8(state_.periodicTip()));
    operation_.refresh->setEnabled(false);
    operation_.reset->setEnabled(false);
    // The window shows before the tree is built, and the timer starts only once the tree exists.
    show();
    rebuildTree();
    timer_.start();
    Q_EMIT opened();
}

void CDlgDiagnose::rebuildTree() {
    // Clearing the model would otherwise fire currentChanged on items whose ProjectTreeItems are
    // about to be replaced. treeItems_ is reassigned only after the clear, so no remaining item
    // points into the freed vector.
    const QSignalBlocker quiet(tree_->selectionModel());
    treeModel_->clear();
    treeItems_ = buildDiagnoseTree(gateway_ ? *gateway_ : session_.product);
    operation_.openAsProject->setVisible(gateway_ != nullptr);
    appendItems(treeModel_->invisibleRootItem(), treeItems_);
    tree_->expandAll();
}

void CDlgDiagnose::appendItems(QStandardItem* parent, const std::vector<ProjectTreeItem>& items) {
    for (const ProjectTreeItem& item : items) {
        auto* entry = new QStandardItem(QString::fromStdString(item.label));
        // This pointer refers to an element of treeItems_, or to one of an element's children, and
        // it lives only until the next rebuild.
        entry->setData(QVariant::fromValue(static_cast<const void*>(&item)), ItemRole);
        entry->setData(false, ErrorRole);
        entry->setAccessibleText(entry->text());
        // Nodes get image 1 and everything else image 0. Every item starts without an error, until
        // markNode sets one.
        entry->setIcon(treeImage(item.tag.kind == TreeItemKind::Node ? 1 : 0));
        entry->setEditable(false);
        parent->appendRow(entry);
        appendItems(entry, item.children);
    }
}

QModelIndex CDlgDiagnose::indexOf(const QString& label) const {
    // The search runs from the first root item, goes through all depths, and takes only the first
    // exact label match. When nothing matches, an invalid index is returned.
    const QModelIndexList found = treeModel_->match(treeModel_->index(0, 0), Qt::DisplayRole, label, 1,
                                                    Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.front();
}

bool CDlgDiagnose::showsError(const QModelIndex& index) const {
    return index.data(ErrorRole).toBool();
}

void CDlgDiagnose::selectItem(const QModelIndex& index) {
    const ProjectTreeItem* item = itemOf(index);
    if (item == nullptr)
        return;
    state_.select(item->tag, channelNameOf(item->tag));
    // An item that reads nothing leaves the buttons, the list and selection_ as they were.
    if (state_.reads() == DiagnoseRead::Nothing)
        return;
    // The bump makes any reading still pending for the previous item stale in showReading.
    ++selection_;
    operation_.refresh->setEnabled(state_.refreshEnabled());
    operation_.reset->setEnabled(state_.resetEnabled());
    readSelected();
}

void CDlgDiagnose::refresh() {
    if (state_.reads() != DiagnoseRead::Nothing)
        readSelected();
}

void CDlgDiagnose::readSelected() {
    (void)pending_->run(readJob());
}

void CDlgDiagnose::tick() {
    // A tick never queues. It starts nothing when the state wants no periodic read, while a node
    // check's message is on screen, or while any exchange is running.
    if (!state_.tickReads() || reporting_ || worker_.busy())
        return;
    (void)worker_.run(readJob());
}

ExchangeWorker::Job CDlgDiagnose::readJob() {
    QPointer<CDlgDiagnose> window(this);
    // The channel, the node and the selection count are copied now, so the job uses the state from
    // when it was made, even if the selection changes later.
    const std::uint8_t channel = state_.channel();
    const int selection = selection_;
    if (state_.reads() == DiagnoseRead::Node) {
        COrlaNode* node = state_.node();
        return [window, channel, node, selection](GatewayLink& link, Prompt& prompt,
                                                  const OperationContext& context) {
            StatusReply reply = exchangeNodeStatus(link, channel, prompt, context);
            return ExchangeWorker::Result([window, reply = std::move(reply), node, selection] {
                if (window != nullptr)
                    window->showNodeReply(reply, node, selection);
            });
        };
    }
    // Every read other than a node's is a channel status read.
    return [window, channel, selection](GatewayLink& link, Prompt& prompt, const OperationContext& context) {
        DiagnoseReading reading = readChannelStatus(link, channel, prompt, context);
        return ExchangeWorker::Result([window, reading = std::move(reading), selection] {
            if (window != nullptr)
                window->showReading(reading, selection);
        });
    };
}

void CDlgDiagnose::reset() {
    // When the state says the reset clears nothing, no exchange runs.
    if (!state_.resetClears())
        return;
    QPointer<CDlgDiagnose> window(this);
    const std::uint8_t channel = state_.channel();
    const int selection = selection_;
    (void)pending_->run(
        [window, channel, selection](GatewayLink& link, Prompt& prompt, const OperationContext& context) {
            DiagnoseReading reading;
            // The status is read again only after the clear succeeds. On failure the list stays
            // unchanged, and only readingShown tells that the reset ended.
            const bool cleared = clearChannelError(link, channel, prompt, context);
            if (cleared)
                reading = readChannelStatus(link, channel, prompt, context);
            return ExchangeWorker::Result([window, reading = std::move(reading), cleared, selection] {
                if (window == nullptr)
                    return;
                if (cleared)
                    window->showReading(reading, selection);
                else
                    Q_EMIT window->readingShown();
            });
        });
}

void CDlgDiagnose::togglePeriodic() {
    // The timer keeps running whether periodic refresh is on or off; tick asks the state through
    // tickReads whether to read.
    state_.togglePeriodic();
    operation_.periodic->setText(QString::fromUtf8(state_.periodicLabel()));
    operation_.periodic->setAccessibleName(operation_.periodic->text());
    operation_.periodic->setToolTip(QString::fromUtf8(state_.periodicTip()));
}

void CDlgDiagnose::reportStopped(bool stop) {
    // This acts only when the reading asks for a stop while periodic refresh is on, and it then
    // turns periodic refresh off.
    if (!stop || !state_.periodic())
        return;
    state_.stopPeriodic();
    operation_.periodic->setText(QString::fromUtf8(state_.periodicLabel()));
    operation_.periodic->setAccessibleName(operation_.periodic->text());
    operation_.periodic->setToolTip(QString::fromUtf8(state_.periodicTip()));
}

void CDlgDiagnose::showReading(const DiagnoseReading& reading, int selection) {
    // A stop request is obeyed even from a failed or stale reading. Rows are replaced only when
    // the reading is ok and still for the current selection, and readingShown is always emitted.
    reportStopped(reading.stopRefresh);
    if (reading.ok && selection == selection_) {
        // The rows are kept with their command numbers, so openCommandData can map a
        // double-clicked row to its command.
        shownRows_ = reading.rows;
        std::vector<ItemValueModel::Row> rows;
        for (const DiagnoseRow& row : shownRows_)
            rows.push_back({row.item, row.value});
        rowsModel_->setRows(std::move(rows));
    }
    Q_EMIT readingShown();
}

void CDlgDiagnose::showNodeReply(const StatusReply& reply, COrlaNode* node, int selection) {
    // A missing reply or node becomes a failed reading that carries only the stop request, so the
    // list keeps its rows.
    if (!reply.reply || node == nullptr) {
        DiagnoseReading failed;
        failed.stopRefresh = reply.stopRefresh;
        showReading(failed, selection);
        return;
    }
    // The node is read here, on the thread that edits it; the check's message may show.
    reporting_ = true;
    // reporting_ stays true while this call may show a message, so ticks start no reads meanwhile.
    const DiagnoseReading reading = nodeStatusReading(*reply.reply, *node, session_.prompt());
    reporting_ = false;
    // A failed reading leaves the node's image as it was.
    if (reading.ok)
        markNode(node, reading.anyError);
    showReading(reading, selection);
}

void CDlgDiagnose::markNode(COrlaNode* node, bool error) {
    // A std::function lets the lambda call itself. Every node item whose tag names this node gets
    // image 2 or 1 and the matching error flag, at any depth of the tree.
    std::function<void(QStandardItem*)> visit = [&](QStandardItem* parent) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row);
            const auto* item =
                static_cast<const ProjectTreeItem*>(child->data(ItemRole).value<const void*>());
            if (item != nullptr && item->tag.kind == TreeItemKind::Node && item->tag.node == node) {
                child->setData(error, ErrorRole);
                child->setIcon(treeImage(error ? 2 : 1));
            }
            visit(child);
        }
    };
    visit(treeModel_->invisibleRootItem());
}

void CDlgDiagnose::openCommandData(const QModelIndex& index) {
    // This acts only while a node's rows are shown. ioWindow_ becomes null if that window has been
    // deleted.
    if (!index.isValid() || state_.reads() != DiagnoseRead::Node || state_.node() == nullptr ||
        ioWindow_ == nullptr)
        return;
    const auto row = static_cast<std::size_t>(index.row());
    // The row index is checked against shownRows_, which can lag behind the rows the model shows.
    if (row >= shownRows_.size())
        return;
    const auto target = commandIoTarget(*state_.node(), state_.channel(), shownRows_[row].commandNumber);
    // When commandIoTarget yields no target for the row, nothing opens.
    if (target)
        (void)ioWindow_->present(*target, &worker_);
}

void CDlgDiagnose::closeEvent(QCloseEvent* event) {
    // The order matters: no new tick runs, nothing waiting in pending_ is started, the exchange in
    // flight is cancelled, and the link closes. Only then is the IO window detached, so it no
    // longer holds worker_.
    timer_.stop();
    pending_->drop();
    worker_.cancel();
    worker_.closeLink();
    if (ioWindow_ != nullptr)
        ioWindow_->detach();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void CDlgDiagnose::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do not close the window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Swallowing these keys keeps Enter and Escape from reaching QWidget's default handling.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace korvan::gui
