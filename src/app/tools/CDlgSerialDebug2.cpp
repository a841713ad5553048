/*
 * Runs a serial pass-through console. After start picks the port and fills the channel list, the
 * core turns the typed head, data and check fields into a request for the listed channel, and the
 * ExchangeWorker runs it; the callback the job returns appends the reply line to the received box.
 * Two timers drive the traffic: the poll timer, started by Send, sends either a pending Send or a
 * poll, and the auto-send timer resends the fields without messages. Both timers skip a tick while
 * the worker is busy or the window is closing. Closing stops the timers and cancels the exchange
 * in flight; once the worker is idle, a last job leaves pass-through and closes the link.
 */
#include "tools/CDlgSerialDebug2.h"

#include "app/AppState.h"
#include "base/HexByteText.h"
#include "base/Prompt.h"
#include "gateway/ExchangeWorker.h"
#include "link/SerialGatewayLink.h"
#include "model/CHartbus.h"
#include "shell/Session.h"
#include "tools/PassThroughExchange.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// The caption goes in column 0 and the edit in column 1 of the given row, the column build lets
// stretch.
QLineEdit* labelledEdit(const QString& label, QWidget* parent, QGridLayout* layout, int row) {
    const auto [caption, edit] = makeCaptionedEdit(label, parent);
    layout->addWidget(caption, row, 0);
    layout->addWidget(edit, row, 1);
    return edit;
}

} // namespace

CDlgSerialDebug2::CDlgSerialDebug2(Session& session, QWidget* parent)
    : ConverterWindow(parent), session_(session) {
    worker_ = new ExchangeWorker(session.prompt(), this);
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(PollMs);
    autoSend_.timer = new QTimer(this);
    // reset writes to the widgets build creates, so build must come first.
    build();
    reset();
    connect(pollTimer_, &QTimer::timeout, this, &CDlgSerialDebug2::pollTick);
    connect(autoSend_.timer, &QTimer::timeout, this, &CDlgSerialDebug2::autoSendTick);
}

CDlgSerialDebug2::~CDlgSerialDebug2() {
    // The exchange in flight ends and the port closes before any widget a result would touch
    // is gone.
    delete worker_;
    worker_ = nullptr;
}

void CDlgSerialDebug2::build() {
    setObjectName(QStringLiteral("CDlgSerialDebug2"));
    setWindowTitle(QStringLiteral("Serial Debug"));
    setAccessibleName(windowTitle());

    auto* fields = new QGridLayout;
    auto* channelLabel = new QLabel(QStringLiteral("Select-hart:"), this);
    channels_ = new QComboBox(this);
    channels_->setAccessibleName(channelLabel->text());
    channelLabel->setBuddy(channels_);
    fields->addWidget(channelLabel, 0, 0);
    fields->addWidget(channels_, 0, 1);
    frame_.head = labelledEdit(QStringLiteral("Head:"), this, fields, 1);
    frame_.data = labelledEdit(QStringLiteral("Data:"), this, fields, 2);
    frame_.check = labelledEdit(QStringLiteral("Check:"), this, fields, 3);
    frame_.checknum = makeButton(QStringLiteral("Checknum"));
    fields->addWidget(frame_.checknum, 3, 2);
    autoSend_.period = labelledEdit(QStringLiteral("Auto-send period(ms)"), this, fields, 4);
    autoSend_.box = new QCheckBox(QStringLiteral("Auto-send"), this);
    autoSend_.box->setAccessibleName(autoSend_.box->text());
    fields->addWidget(autoSend_.box, 4, 2);
    fields->setColumnStretch(1, 1);

    send_ = makeButton(QStringLiteral("Send"));
    clear_ = makeButton(QStringLiteral("Clear"));
    pause_ = makeButton(QStringLiteral("Pause show"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(clear_);
    buttons->addWidget(pause_);

    received_ = new QPlainTextEdit(this);
    received_->setReadOnly(true);
    received_->setAccessibleName(QStringLiteral("Received"));
    received_->setMinimumSize(480, 240);
    // A fixed-width font keeps the listed hex bytes lined up in columns.
    QFont fixed = received_->font();
    fixed.setFamily(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    received_->setFont(fixed);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(received_, 1);

    // Picking an entry makes the product's current channel follow the list.
    connect(channels_, &QComboBox::currentIndexChanged, this, &CDlgSerialDebug2::chooseChannel);
    connect(frame_.checknum, &QPushButton::clicked, this, &CDlgSerialDebug2::checknum);
    connect(send_, &QPushButton::clicked, this, &CDlgSerialDebug2::sendClicked);
    connect(autoSend_.box, &QCheckBox::clicked, this, &CDlgSerialDebug2::autoSendClicked);
    connect(pause_, &QPushButton::clicked, this, &CDlgSerialDebug2::togglePause);
    connect(clear_, &QPushButton::clicked, this, &CDlgSerialDebug2::clearReceived);
}

// Puts every control back to idle: auto-send off and unlocked, no pending send, display not
// paused, fields and received text cleared, and the period preset to the minimum auto-send period.
void CDlgSerialDebug2::reset() {
    autoSend_.box->setChecked(false);
    autoSend_.box->setEnabled(true);
    autoSend_.period->setEnabled(true);
    send_->setEnabled(true);
    sendPending_ = false;
    paused_ = false;
    pause_->setText(QStringLiteral("Pause show"));
    pause_->setAccessibleName(pause_->text());
    frame_.head->clear();
    frame_.data->clear();
    frame_.check->clear();
    clearReceived();
    autoSend_.period->setText(QString::number(autoSendMinimumMs));
}

bool CDlgSerialDebug2::start(const CDlgupdown::Choose& choosePort) {
    // Cancelled, the window does not open: its opener gives back what the mode offers.
    if (!choosePort || !choosePort(session_, this))
        return false;
    // The link is made here but left closed; the first exchange opens it.
    worker_->setLink(std::make_unique<SerialGatewayLink>(session_.state.serialPortName));
    // A window opened again through start begins with clean fields and no pending send.
    reset();
    fillChannels();
    present();
    return true;
}

void CDlgSerialDebug2::fillChannels() {
    // The blocker keeps the clear and the refill from calling chooseChannel for each change. The
    // single call afterwards sets the product's channel once, to the first entry, or does nothing
    // when the list is empty (index -1).
    const QSignalBlocker quiet(channels_);
    channels_->clear();
    for (const CHartbus* channel : session_.product.channels())
        channels_->addItem(QString::fromStdString(channel->busName()));
    channels_->setCurrentIndex(channels_->count() > 0 ? 0 : -1);
    chooseChannel(channels_->currentIndex());
}

// Matches the entry's text against bus names. With duplicate names the first channel in product
// order wins, and a name no longer present leaves the current channel unchanged.
void CDlgSerialDebug2::chooseChannel(int index) {
    if (index < 0)
        return;
    const std::string name = channels_->itemText(index).toStdString();
    for (CHartbus* channel : session_.product.channels())
        if (channel->busName() == name) {
            session_.product.setCurrentChannel(channel);
            return;
        }
}

std::uint8_t CDlgSerialDebug2::channelIndex() const {
    // The channel the list shows, which is the product's current one unless the project
    // tree has chosen another since: the frames go where the engineer sees them going.
    const std::string name = channels_->currentText().toStdString();
    for (const CHartbus* channel : session_.product.channels())
        if (channel->busName() == name)
            return static_cast<std::uint8_t>(channel->channelIndex());
    // No matching name, as with an empty list, addresses channel 0.
    return 0;
}

// When the core accepts the typed data it returns the check as text; the data field is rewritten
// upper-cased and the check field filled. Rejected data leaves both fields as typed and shows the
// message.
void CDlgSerialDebug2::checknum() {
    const std::string typed = frame_.data->text().toStdString();
    if (const auto check = xorCheckText(typed)) {
        frame_.data->setText(QString::fromStdString(upperCased(typed)));
        frame_.check->setText(QString::fromStdString(*check));
        return;
    }
    session_.prompt().message("Wrong data format");
}

// Send only sets a flag and (re)starts the poll timer, so a click while an exchange runs is not
// lost but waits for the next free tick; polling then continues from there.
void CDlgSerialDebug2::sendClicked() {
    sendPending_ = true;
    pollTimer_->start(PollMs);
}

// Checking the box has the core validate the period; an invalid period unchecks the box again.
// While auto-send runs, Send and the period field are locked so the period cannot change under the
// timer, and unchecking unlocks them and stops it.
void CDlgSerialDebug2::autoSendClicked(bool checked) {
    if (checked) {
        const auto period = autoSendPeriod(autoSend_.period->text().toStdString(), session_.prompt());
        if (!period) {
            autoSend_.box->setChecked(false);
            return;
        }
        send_->setEnabled(false);
        autoSend_.period->setEnabled(false);
        autoSend_.timer->start(static_cast<int>(*period));
        return;
    }
    send_->setEnabled(true);
    autoSend_.period->setEnabled(true);
    autoSend_.timer->stop();
}

// A pending Send takes the tick in place of a poll, so the two never start together. A busy worker
// skips the tick, and the flag stays set for the next one.
void CDlgSerialDebug2::pollTick() {
    if (closing_ || worker_->busy())
        return; // a pending send waits for the next tick
    if (sendPending_) {
        sendPending_ = false;
        (void)sendFields(true);
        return;
    }
    (void)exchange(pollRequest(channelIndex()), false);
}

// Auto-send passes no prompt, so fields the core rejects are skipped silently each period rather
// than raising a message every tick.
void CDlgSerialDebug2::autoSendTick() {
    if (closing_ || worker_->busy())
        return;
    (void)sendFields(false);
}

bool CDlgSerialDebug2::sendFields(bool withMessages) {
    const auto request = passThroughRequest(
        channelIndex(), frame_.head->text().toStdString(), frame_.data->text().toStdString(),
        frame_.check->text().toStdString(), withMessages ? &session_.prompt() : nullptr);
    if (!request)
        return true; // the field's message has been shown, or auto-send skips it
    return exchange(*request, withMessages);
}

// The job gets the worker's link and prompt and returns a callback to run afterwards; run's result
// is passed back to sendFields.
bool CDlgSerialDebug2::exchange(std::vector<std::uint8_t> request, bool withMessages) {
    return worker_->run([this, request = std::move(request),
                         withMessages](GatewayLink& link, Prompt& prompt,
                                       const OperationContext& context) -> ExchangeWorker::Result {
        // A link of another kind does nothing and returns an empty result, so no callback runs.
        auto* serial = dynamic_cast<SerialGatewayLink*>(&link);
        if (serial == nullptr)
            return {};
        // The port opens at the first exchange. If it fails to open, the returned callback closes
        // the window, which then goes through closeEvent's shut-down.
        if (!serial->isOpen() && serial->open() != ResultCode::Success) {
            prompt.message("Failed openning serial port");
            return [this] { close(); };
        }
        // The reply line is captured by value, and the callback shows it only when the core
        // returned one.
        const auto line = sendPassThrough(*serial, request, withMessages ? &prompt : nullptr, context);
        return [this, line] {
            if (line)
                showLine(*line);
        };
    });
}

void CDlgSerialDebug2::showLine(const std::string& line) {
    // While paused, replies are still read but not shown.
    if (paused_)
        return;
    // receivedText_ keeps the line as received, CR LF included, while the box shows it with CR
    // removed.
    receivedText_ += QString::fromStdString(line);
    // Moving to the end before and after the insert appends even when the engineer has clicked
    // elsewhere in the box, and keeps the newest line in view.
    received_->moveCursor(QTextCursor::End);
    received_->insertPlainText(QString::fromStdString(line).remove(QLatin1Char('\r')));
    received_->moveCursor(QTextCursor::End);
}

// The label names the next action: "Go on" while paused.
void CDlgSerialDebug2::togglePause() {
    paused_ = !paused_;
    pause_->setText(paused_ ? QStringLiteral("Go on") : QStringLiteral("Pause"));
    pause_->setAccessibleName(pause_->text());
}

void CDlgSerialDebug2::clearReceived() {
    receivedText_.clear();
    received_->clear();
}

// closing_ lets a repeated close event only reach the base class. The timers stop first so that no
// tick starts a new exchange.
void CDlgSerialDebug2::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        pollTimer_->stop();
        autoSend_.timer->stop();
        clearReceived();
        // The exchange in flight says nothing more; the leave request follows it.
        worker_->cancel();
        // leave waits until the cancelled exchange has finished, so its job finds the worker free.
        worker_->whenIdle(this, [this] { leave(); });
        Q_EMIT closed();
    }
    ConverterWindow::closeEvent(event);
}

// The channel is read here, before the job runs. The job tells the gateway to leave pass-through
// on that channel when the link is serial and closes the link whatever its kind; its empty result
// means nothing runs on the window afterwards.
void CDlgSerialDebug2::leave() {
    const std::uint8_t channel = channelIndex();
    (void)worker_->run(
        [channel](GatewayLink& link, Prompt&, const OperationContext&) -> ExchangeWorker::Result {
            if (auto* serial = dynamic_cast<SerialGatewayLink*>(&link))
                leavePassThrough(*serial, channel);
            link.close();
            return {};
        });
}

} // namespace korvan::gui
