/*
 * Runs a loop check and shows, for each value a polled command maps in the project, the device's
 * value beside the PLC's value, with a result and a cause, in a tree grouped by channel and then
 * device. start checks the tolerance, plans the check from the project, needs a Modbus serial port
 * on serial models and a signed-in gateway, then hands a LoopCheck request to a TransferWorker.
 * The worker's finished signal leads to showResults. A full check replaces results_; a one-device
 * check swaps that device's rows and keeps the list sorted by channel and node address.
 * rebuildModel then redraws the tree from results_.
 */
#include "tools/LoopCheckWindow.h"

#include "base/Prompt.h"
#include "gateway/TransferWorker.h"
#include "link/GatewayLink.h"
#include "model/CProductTarn.h"
#include "model/GatewayModel.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"
#include "shell/Session.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <charconv>
#include <map>
#include <memory>

namespace korvan::gui {
namespace {

// Roles on the column-0 items: every row carries ChannelRole, device and value rows also carry
// NodeRole, and only value rows carry CommandRole. selectedDevice and activated tell the rows
// apart by which roles are set.
constexpr int ChannelRole = Qt::UserRole + 1;
constexpr int NodeRole = Qt::UserRole + 2;
constexpr int CommandRole = Qt::UserRole + 3;
// Passed to modbusLineOf as the Modbus timeout in milliseconds.
constexpr int ModbusTimeoutMs = 1000;

using Device = std::pair<int, std::uint32_t>;

// Each result has its own background colour; any other value gives a default-constructed QColor.
QColor resultColour(LoopResult result) {
    switch (result) {
    case LoopResult::Pass:
        return {0xC8, 0xE6, 0xC9};
    case LoopResult::Differs:
        return {0xFF, 0xCD, 0xD2};
    case LoopResult::NoDeviceReply:
        return {0xFF, 0xE0, 0xB2};
    case LoopResult::NoModbusAnswer:
        return {0xFF, 0xF5, 0x9D};
    }
    return {};
}

// "9 pass" or "7 pass, 1 differs, 1 no reply from the device": a group's results.
QString summaryOf(const std::map<LoopResult, int>& counts) {
    QStringList parts;
    // The std::map keeps its keys in LoopResult order, so the parts always come in that order,
    // whatever order the rows came in.
    for (const auto& [result, count] : counts)
        parts << QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(loopResultText(result).data()));
    return parts.join(QStringLiteral(", "));
}

// Returns the first result present in the order Differs, NoDeviceReply, NoModbusAnswer, or Pass if
// none is: counts holding two NoModbusAnswer and one Differs give Differs.
LoopResult worstOf(const std::map<LoopResult, int>& counts) {
    for (const LoopResult result :
         {LoopResult::Differs, LoopResult::NoDeviceReply, LoopResult::NoModbusAnswer})
        if (counts.count(result) != 0)
            return result;
    return LoopResult::Pass;
}

QList<QStandardItem*> rowItems(const QStringList& texts) {
    QList<QStandardItem*> items;
    for (const QString& text : texts) {
        auto* item = new QStandardItem(text);
        item->setEditable(false);
        items << item;
    }
    return items;
}

// The tolerance typed in: empty is the default; a relative figure such as 0.001 widens it.
std::optional<LoopTolerance> toleranceOf(const QString& typed) {
    const std::string text = typed.trimmed().toStdString();
    if (text.empty())
        return LoopTolerance{};
    double value = 0;
    // The whole trimmed text must parse as a number. "0.001" passes, while "0.001%" stops at the
    // percent sign and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return widenedTolerance(value);
}

} // namespace

LoopCheckWindow::LoopCheckWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    // The worker is a Qt child of the window, but the destructor deletes it explicitly.
    worker_ = new TransferWorker(session_.prompt(), this);
    // running_ is read when the signal arrives, so finished learns which device, or none, the
    // check was started for.
    connect(worker_, &TransferWorker::finished, this, [this] { finished(running_); });
    build();
}

LoopCheckWindow::~LoopCheckWindow() {
    // The worker stops between two exchanges and is waited for; the session is told the
    // check no longer runs.
    const bool wasRunning = worker_->running();
    delete worker_;
    if (wasRunning)
        session_.activity.operationEnded();
}

void LoopCheckWindow::build() {
    setObjectName(QStringLiteral("LoopCheckWindow"));
    setWindowTitle(QStringLiteral("Loop Check"));
    setAccessibleName(windowTitle());

    tolerance_ = new QLineEdit(this);
    tolerance_->setAccessibleName(QStringLiteral("Tolerance"));
    tolerance_->setPlaceholderText(QStringLiteral("1e-6 for floats, integers exact"));
    tolerance_->setToolTip(QStringLiteral(
        "The relative difference allowed for floats and integers, such as 0.001; unit codes, texts and "
        "dates are always compared exactly"));
    tolerance_->setMinimumWidth(220);
    auto* toleranceLabel = new QLabel(QStringLiteral("&Tolerance"), this);
    toleranceLabel->setBuddy(tolerance_);
    modbusPort_ = new QLineEdit(this);
    modbusPort_->setAccessibleName(QStringLiteral("Modbus serial port"));
    modbusPort_->setMinimumWidth(160);
    modbusPortLabel_ = new QLabel(QStringLiteral("&Modbus serial port"), this);
    modbusPortLabel_->setBuddy(modbusPort_);
    checkAll_ = new QPushButton(QStringLiteral("Check &All"), this);
    checkAll_->setAccessibleName(QStringLiteral("Check every device"));
    checkAll_->setAutoDefault(false);
    checkDevice_ = new QPushButton(QStringLiteral("Check &Device"), this);
    checkDevice_->setAccessibleName(QStringLiteral("Check the selected device again"));
    checkDevice_->setAutoDefault(false);
    // Disabled until a device or value row becomes current, and while a check runs.
    checkDevice_->setEnabled(false);
    connect(checkAll_, &QPushButton::clicked, this, &LoopCheckWindow::checkAll);
    connect(checkDevice_, &QPushButton::clicked, this, &LoopCheckWindow::checkSelectedDevice);

    auto* controls = new QHBoxLayout;
    controls->addWidget(toleranceLabel);
    controls->addWidget(tolerance_);
    controls->addWidget(modbusPortLabel_);
    controls->addWidget(modbusPort_);
    controls->addStretch(1);
    controls->addWidget(checkDevice_);
    controls->addWidget(checkAll_);

    status_ = new QLabel(QStringLiteral("Not checked yet."), this);
    status_->setAccessibleName(QStringLiteral("Check status"));
    status_->setWordWrap(true);

    buildResults();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(status_);
    layout->addWidget(view_, 1);
    resize(1280, 620);
}

// The results, grouped by channel and device; a double click selects the command in the tree.
void LoopCheckWindow::buildResults() {
    model_ = new QStandardItemModel(this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Channel / device / value"),
                                       QStringLiteral("Registers"), QStringLiteral("Device value"),
                                       QStringLiteral("PLC value"), QStringLiteral("Result"),
                                       QStringLiteral("Cause")});
    view_ = new QTreeView(this);
    view_->setAccessibleName(QStringLiteral("Loop check results"));
    view_->setModel(model_);
    view_->setAlternatingRowColors(false);
    view_->setUniformRowHeights(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->header()->setStretchLastSection(true);
    // Widths for the first five columns; the sixth column stretches.
    const int widths[] = {380, 80, 110, 110, 170};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        view_->setColumnWidth(c, widths[c]);
    connect(view_, &QTreeView::doubleClicked, this, &LoopCheckWindow::activated);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { checkDevice_->setEnabled(!busy() && selectedDevice().has_value()); });
}

void LoopCheckWindow::present() {
    const bool serial = !isTcpModel(session_.state.model);
    // The Modbus port is shown only on serial models, the only ones for which start asks for it.
    modbusPort_->setVisible(serial);
    modbusPortLabel_->setVisible(serial);
    show();
    raise();
    activateWindow();
}

bool LoopCheckWindow::busy() const {
    return worker_->running();
}

void LoopCheckWindow::checkAll() {
    start(std::nullopt);
}

void LoopCheckWindow::checkSelectedDevice() {
    if (const auto device = selectedDevice())
        start(device);
}

void LoopCheckWindow::start(std::optional<Device> device) {
    // Every check below returns before anything is sent, leaving the session's activity untouched.
    if (worker_->running())
        return;
    if (session_.activity.running()) {
        status_->setText(QStringLiteral("Another gateway operation is running: check when it has ended."));
        return;
    }
    LoopCheckOptions options;
    const std::optional<LoopTolerance> tolerance = toleranceOf(tolerance_->text());
    // Text that is not a whole number is refused here, before any planning.
    if (!tolerance) {
        session_.prompt().message("Type the tolerance as a relative figure of 0 or more, such as 0.001.");
        return;
    }
    options.tolerance = *tolerance;
    options.device = device;
    auto plan = std::make_shared<LoopCheckPlan>(planLoopCheck(session_.product, options));
    // With no planned values there is nothing to send, so no worker starts.
    if (plan->values.empty()) {
        status_->setText(QStringLiteral("The project maps no value of a polled command: nothing to check."));
        return;
    }
    const bool tcp = isTcpModel(session_.state.model);
    const std::string modbusPort = modbusPort_->text().trimmed().toStdString();
    if (!tcp && modbusPort.empty()) {
        session_.prompt().message("Choose the serial port and type the Modbus serial port first.");
        return;
    }
    // The session's gateway, signed in to first when it is not yet.
    if (signIn_ && !signIn_(this))
        return;
    const GatewayTarget target = session_.gateway();
    if (!target.signedIn()) {
        session_.prompt().message(
            tcp ? "Find the gateway first: Tool / Ethernet Config or an upload sets its address."
                : "Choose the serial port and type the Modbus serial port first.");
        return;
    }
    OperationRequest request;
    request.operation = GatewayOperation::LoopCheck;
    request.loopCheck.options = options;
    request.loopCheck.plan = std::move(plan);
    request.loopCheck.modbus =
        modbusLineOf(target, session_.product.networkBus(), modbusPort, ModbusTimeoutMs);
    status_->setText(device ? QStringLiteral("Checking the device…")
                            : QStringLiteral("Checking every device…"));
    checkAll_->setEnabled(false);
    checkDevice_->setEnabled(false);
    // Remembers which device this check is for, or nullopt for a full check, for the finished
    // signal.
    running_ = device;
    // Counted as running before the worker starts; finished, or the destructor, ends it.
    session_.activity.operationStarted(GatewayOperation::LoopCheck);
    Q_EMIT activityChanged();
    worker_->start(makeLink(target), std::move(request));
}

void LoopCheckWindow::finished(std::optional<Device> device) {
    session_.activity.operationEnded();
    Q_EMIT activityChanged();
    showResults(worker_->outcome().loopCheck, device);
}

void LoopCheckWindow::showResults(LoopCheckOutcome outcome, std::optional<Device> device) {
    checkAll_->setEnabled(true);
    // A stopped check leaves results_ and the tree as they were.
    if (outcome.stopped) {
        status_->setText(QStringLiteral("The check was stopped."));
        return;
    }
    if (device) {
        // One device again: its rows take the place of its earlier ones.
        std::erase_if(results_, [&](const LoopCheckRow& row) {
            return row.channelIndex == device->first && row.nodeAddress == device->second;
        });
        results_.insert(results_.end(), std::make_move_iterator(outcome.rows.begin()),
                        std::make_move_iterator(outcome.rows.end()));
        std::stable_sort(results_.begin(), results_.end(), [](const LoopCheckRow& a, const LoopCheckRow& b) {
            return std::tie(a.channelIndex, a.nodeAddress) < std::tie(b.channelIndex, b.nodeAddress);
        });
    } else {
        // A full check replaces every earlier row.
        results_ = std::move(outcome.rows);
    }
    rebuildModel();
    std::map<LoopResult, int> counts;
    for (const LoopCheckRow& row : results_)
        ++counts[row.finding.result];
    // The status gives the total number of values, then the summary of every row's result.
    status_->setText(QStringLiteral("%1 values: %2").arg(results_.size()).arg(summaryOf(counts)));
    checkDevice_->setEnabled(selectedDevice().has_value());
    Q_EMIT checked();
}

// Rebuilds the tree from scratch and relies on results_ being grouped by channel and then node. A
// channel or device that appears again after another one starts a second group.
void LoopCheckWindow::rebuildModel() {
    model_->removeRows(0, model_->rowCount());
    QStandardItem* channelItem = nullptr;
    QStandardItem* deviceItem = nullptr;
    std::map<LoopResult, int> channelCounts;
    std::map<LoopResult, int> deviceCounts;
    QList<QStandardItem*> channelRow;
    QList<QStandardItem*> deviceRow;
    // A group row gets the summary of its counts in the Result column, coloured by the worst
    // result, and its counts are cleared. Before the first group there is no row, so nothing is
    // done.
    const auto closeGroup = [](QList<QStandardItem*>& row, std::map<LoopResult, int>& counts) {
        if (row.isEmpty())
            return;
        row[4]->setText(summaryOf(counts));
        row[4]->setBackground(resultColour(worstOf(counts)));
        counts.clear();
    };
    for (const LoopCheckRow& result : results_) {
        const bool newChannel =
            channelItem == nullptr || channelItem->data(ChannelRole).toInt() != result.channelIndex;
        if (newChannel) {
            // The device group is closed before its channel group, so both summaries are written
            // before the new channel starts.
            closeGroup(deviceRow, deviceCounts);
            closeGroup(channelRow, channelCounts);
            channelRow = rowItems({QString::fromStdString(result.channel), {}, {}, {}, {}, {}});
            channelItem = channelRow[0];
            channelItem->setData(result.channelIndex, ChannelRole);
            model_->appendRow(channelRow);
            // Reset so the next row starts a new device under the new channel, even when its node
            // address matches the last device.
            deviceItem = nullptr;
            deviceRow.clear();
        }
        // A new device row starts whenever the node address changes within the channel.
        if (deviceItem == nullptr || deviceItem->data(NodeRole).toUInt() != result.nodeAddress) {
            closeGroup(deviceRow, deviceCounts);
            deviceRow = rowItems({QString::fromStdString(result.node), {}, {}, {}, {}, {}});
            deviceItem = deviceRow[0];
            deviceItem->setData(result.channelIndex, ChannelRole);
            deviceItem->setData(result.nodeAddress, NodeRole);
            channelItem->appendRow(deviceRow);
        }
        QList<QStandardItem*> row = rowItems({QString::fromStdString(result.command + " " + result.field),
                                              QString::fromStdString(result.registers),
                                              QString::fromStdString(result.finding.deviceText),
                                              QString::fromStdString(result.finding.plcText),
                                              QString::fromUtf8(loopResultText(result.finding.result).data()),
                                              QString::fromStdString(result.finding.cause)});
        // Value rows carry all three roles, which makes them both selectable as a device and
        // activatable as a command.
        row[0]->setData(result.channelIndex, ChannelRole);
        row[0]->setData(result.nodeAddress, NodeRole);
        row[0]->setData(result.commandNumber, CommandRole);
        row[0]->setToolTip(QString::fromStdString(result.tag));
        row[4]->setBackground(resultColour(result.finding.result));
        row[5]->setToolTip(QString::fromStdString(result.finding.cause));
        deviceItem->appendRow(row);
        ++deviceCounts[result.finding.result];
        ++channelCounts[result.finding.result];
    }
    // The last device and channel groups are closed after the loop, since no later row triggers
    // it.
    closeGroup(deviceRow, deviceCounts);
    closeGroup(channelRow, channelCounts);
    view_->expandAll();
}

std::optional<Device> LoopCheckWindow::selectedDevice() const {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const QModelIndex first = current.siblingAtColumn(0);
    // Only channel rows lack NodeRole; device and value rows give their channel index and node
    // address.
    if (!first.data(NodeRole).isValid())
        return std::nullopt; // a channel row
    return Device{first.data(ChannelRole).toInt(), first.data(NodeRole).toUInt()};
}

void LoopCheckWindow::activated(const QModelIndex& index) {
    const QModelIndex first = index.siblingAtColumn(0);
    // Only value rows carry CommandRole, so double-clicking a channel or device row emits nothing.
    if (!first.data(CommandRole).isValid())
        return;
    Q_EMIT commandChosen(first.data(ChannelRole).toInt(), first.data(NodeRole).toUInt(),
                         first.data(CommandRole).toInt());
}

} // namespace korvan::gui
