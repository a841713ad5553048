/*
 * Builds and drives the Find Devices window: a row of channel boxes with the address range and the
 * scan-configuration choice, a row of buttons, and a tab holding a table for each channel.
 * startScan checks the choices and the session's activity, asks before a configuration scan, signs
 * in, makes a link and hands a Scan request to the TransferWorker. The worker's finished signal
 * reaches scanEnded, which stores the result in result_ and fills the tables. Create Nodes, Check
 * Devices and Export all work from result_, and they are enabled only after a scan has ended with
 * a result. The session's activity is told when a scan starts, and told it has ended in scanEnded,
 * or in the destructor if the scan was still running.
 */
#include "tools/DeviceScanWindow.h"

#include "app/ConfigurationScan.h"
#include "base/Prompt.h"
#include "gateway/CDlgupdown.h"
#include "hart/CodeTableLibraries.h"
#include "link/GatewayLink.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// The order of these headers is the order of the cells showResult builds for each row, so the two
// must change together.
const QStringList Columns{QStringLiteral("Address"),           QStringLiteral("Tag"),
                          QStringLiteral("Long Tag"),          QStringLiteral("Manufacturer"),
                          QStringLiteral("Device Type"),       QStringLiteral("Revisions"),
                          QStringLiteral("Unique Identifier"), QStringLiteral("Status")};

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// An address that answered reads "found" or the beyond-the-gateway text, with its note added after
// a semicolon: an answered device above 15 with a note reads "beyond the gateway's addresses 0-15;
// " followed by that note.
QString statusOf(const ScannedAddress& found) {
    if (!found.answered)
        return QStringLiteral("no answer");
    QString status = found.beyondGateway() ? QStringLiteral("beyond the gateway's addresses 0-15")
                                           : QStringLiteral("found");
    if (!found.note.empty())
        status += QStringLiteral("; ") + text(found.note);
    return status;
}

} // namespace

// The default link factory builds a link to the session's gateway, and the default sign-in only
// reports whether that gateway is signed in. The setters can replace both before a scan starts.
DeviceScanWindow::DeviceScanWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session),
      linkFactory_([](Session& scanned) { return makeLink(scanned.gateway()); }),
      signIn_([&session] { return session.gateway().signedIn(); }),
      backupFolder_(CDlgupdown::defaultBackupFolder().toStdString()),
      worker_(std::make_unique<TransferWorker>(session.prompt())) {
    // This is connected once here, so the end of every scan reaches scanEnded.
    connect(worker_.get(), &TransferWorker::finished, this, &DeviceScanWindow::scanEnded);
    build();
}

DeviceScanWindow::~DeviceScanWindow() {
    // A scan still running stops between two exchanges (a scan configuration is restored all
    // the same) before the names it reads go.
    const bool running = worker_->running();
    // The worker goes first, before names_, whose manufacturer names a running scan may still be
    // reading.
    worker_.reset();
    if (running)
        session_.activity.operationEnded();
}

void DeviceScanWindow::build() {
    setWindowTitle(QStringLiteral("Find Devices"));
    setAccessibleName(QStringLiteral("Find Devices"));
    // This one count sizes both the channel boxes and the tables, so box i and table i always
    // stand for the same channel index.
    const int channelCount = static_cast<int>(session_.product.channelCount());

    QHBoxLayout* choices = buildChoices(channelCount);
    QHBoxLayout* buttons = buildButtons();
    buildTables(channelCount);

    checkText_ = new QPlainTextEdit(this);
    checkText_->setReadOnly(true);
    checkText_->setAccessibleName(QStringLiteral("Check Devices result"));
    checkText_->setPlaceholderText(
        QStringLiteral("Check Devices compares the devices found with the project's nodes."));
    // The height is capped so that the tab widget, added with stretch 1, takes the spare height.
    checkText_->setMaximumHeight(140);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    layout->addWidget(tabs_, 1);
    layout->addWidget(checkText_);

    connect(scan_, &QPushButton::clicked, this, &DeviceScanWindow::startScan);
    connect(stop_, &QPushButton::clicked, this, &DeviceScanWindow::stopScan);
    connect(createNodes_, &QPushButton::clicked, this, &DeviceScanWindow::createNodes);
    connect(check_, &QPushButton::clicked, this, &DeviceScanWindow::checkDevices);
    connect(export_, &QPushButton::clicked, this, &DeviceScanWindow::exportList);
    // This sets the starting state: Scan is enabled, Stop is disabled, and the three result
    // buttons are disabled because scanned_ is still false.
    setRunning(false);
    resize(1100, 560);
}

// Which channels, which addresses, and whether through a scan configuration.
QHBoxLayout* DeviceScanWindow::buildChoices(int channelCount) {
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Channels:"), this));
    for (int channel = 0; channel < channelCount; ++channel) {
        // Labels count from 1 and indices from 0: box index 0 reads "Channel1".
        auto* box = new QCheckBox(QStringLiteral("Channel%1").arg(channel + 1), this);
        box->setChecked(true);
        box->setAccessibleName(box->text());
        channels_.push_back(box);
        choices->addWidget(box);
    }
    choices->addSpacing(16);
    auto* addressLabel = new QLabel(QStringLiteral("Addresses:"), this);
    addresses_ = new QComboBox(this);
    // Index 0 is the 0-15 range and index 1 is the 0-63 range; options() tests for index 1.
    addresses_->addItems({QStringLiteral("0-15"), QStringLiteral("0-63")});
    addresses_->setAccessibleName(QStringLiteral("Addresses"));
    addresses_->setToolTip(
        QStringLiteral("0-63 for HART 6 and 7 loops, over the pass-through only: the gateway "
                       "polls addresses 0-15, and a device found above 15 is flagged"));
    addressLabel->setBuddy(addresses_);
    choices->addWidget(addressLabel);
    choices->addWidget(addresses_);
    choices->addSpacing(16);
    configuration_ =
        new QCheckBox(QStringLiteral("Through a scan configuration (stops the PLC's data)"), this);
    configuration_->setAccessibleName(configuration_->text());
    configuration_->setToolTip(
        QStringLiteral("The gateway's configuration is backed up, a scan configuration downloaded and "
                       "read, then the backup downloaded again and verified"));
    choices->addWidget(configuration_);
    choices->addStretch(1);
    return choices;
}

QHBoxLayout* DeviceScanWindow::buildButtons() {
    auto* buttons = new QHBoxLayout;
    scan_ = new QPushButton(QStringLiteral("Scan"), this);
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    createNodes_ = new QPushButton(QStringLiteral("Create Nodes"), this);
    check_ = new QPushButton(QStringLiteral("Check Devices"), this);
    export_ = new QPushButton(QStringLiteral("Export…"), this);
    for (QPushButton* button : {scan_, stop_, createNodes_, check_, export_}) {
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    createNodes_->setToolTip(QStringLiteral("A node per device found, with its address, tag and command 3"));
    check_->setToolTip(QStringLiteral("Compare the devices found with the project's nodes"));
    export_->setToolTip(QStringLiteral("Write the devices found as an instrument list (CSV)"));
    buttons->addStretch(1);
    status_ = new QLabel(this);
    status_->setAccessibleName(QStringLiteral("Scan status"));
    buttons->addWidget(status_);
    return buttons;
}

// A table of the addresses tried for each channel.
void DeviceScanWindow::buildTables(int channelCount) {
    tabs_ = new QTabWidget(this);
    tabs_->setAccessibleName(QStringLiteral("Devices per channel"));
    for (int channel = 0; channel < channelCount; ++channel) {
        auto* table = new QTableWidget(0, static_cast<int>(Columns.size()), this);
        table->setHorizontalHeaderLabels(Columns);
        table->setAccessibleName(QStringLiteral("Channel%1 devices").arg(channel + 1));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->verticalHeader()->hide();
        // Rows as high as their text: 16 addresses fit without scrolling.
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
        table->horizontalHeader()->setStretchLastSection(true);
        // tables_ is indexed by channel number, and showResult looks tables up by
        // ChannelScan::channel.
        tables_.push_back(table);
        tabs_->addTab(table, QStringLiteral("Channel%1").arg(channel + 1));
    }
}

void DeviceScanWindow::present() {
    const bool tcp = isTcpModel(session_.product.gatewayModel());
    // The TCP models have no pass-through: their scan is always through a scan configuration.
    configuration_->setChecked(tcp || configuration_->isChecked());
    // On other models the box is enabled again and keeps the engineer's last choice.
    configuration_->setEnabled(!tcp);
    show();
    raise();
    activateWindow();
}

// The channels are the indices of the ticked boxes. The wider address range is used only when 0-63
// is chosen and the scan is not through a configuration: choosing 0-63 with the configuration box
// ticked still gives GatewayHighestAddress.
DeviceScanOptions DeviceScanWindow::options() const {
    DeviceScanOptions options;
    // Cleared first so the list holds only the ticked boxes, whatever a default DeviceScanOptions
    // starts with.
    options.channels.clear();
    for (std::size_t channel = 0; channel < channels_.size(); ++channel)
        if (channels_[channel]->isChecked())
            options.channels.push_back(static_cast<int>(channel));
    options.highestAddress = addresses_->currentIndex() == 1 && !configuration_->isChecked()
                                 ? HartHighestPollingAddress
                                 : GatewayHighestAddress;
    return options;
}

void DeviceScanWindow::setRunning(bool running) {
    scan_->setEnabled(!running);
    stop_->setEnabled(running);
    // The result buttons need both no scan running and a result in hand.
    createNodes_->setEnabled(!running && scanned_);
    check_->setEnabled(!running && scanned_);
    export_->setEnabled(!running && scanned_);
    for (QCheckBox* box : channels_)
        box->setEnabled(!running);
    addresses_->setEnabled(!running);
}

void DeviceScanWindow::startScan() {
    // A second click while a scan runs does nothing.
    if (worker_->running())
        return;
    const DeviceScanOptions chosen = options();
    // Checked before any question or sign-in, so the engineer is not asked to consent to a scan of
    // no channels.
    if (chosen.channels.empty()) {
        session_.prompt().message("Choose at least one channel to scan.");
        return;
    }
    // The scan holds the gateway's link for its whole length, as a transfer does.
    if (session_.activity.running() || session_.activity.open().holdLink()) {
        session_.prompt().message(
            "Another operation or window is using the gateway: let it end or close it, then scan.");
        return;
    }
    const GatewayModel model = session_.product.gatewayModel();
    const bool throughConfiguration = configuration_->isChecked();
    if (throughConfiguration) {
        // The estimate is rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2 s,
        // 1000 ms gives 1 s and 0 ms gives 0 s.
        const int seconds = (configurationScanEstimateMs(model, chosen) + 999) / 1000;
        const std::string question =
            "The scan downloads a scan configuration into the gateway: its data for the PLC stop for about " +
            std::to_string(seconds) +
            " s. The gateway's configuration is backed up first and downloaded again at the end.\r\nScan "
            "now?";
        // Any answer other than Yes gives up before signing in, so nothing is sent.
        if (session_.prompt().ask(QuestionId::InterruptPolling, question, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // An unset sign-in function, or a sign-in that fails or is cancelled, ends here with nothing
    // started.
    if (!signIn_ || !signIn_())
        return;
    std::unique_ptr<GatewayLink> link = linkFactory_(session_);
    // A factory that gives no link leaves the session's activity untouched.
    if (!link)
        return;
    // The manufacturers' names, bound once for the window's life.
    if (!names_) {
        names_ = std::make_unique<CodeTableLibraries>(session_.prompt());
        (void)(libraryFolder_.empty() ? names_->bind() : names_->bind(libraryFolder_));
    }
    OperationRequest request;
    request.operation = GatewayOperation::Scan;
    request.scan.model = model;
    request.scan.options = chosen;
    request.scan.throughConfiguration = throughConfiguration;
    request.scan.interruptConsent = throughConfiguration; // asked just now
    request.scan.backup.backupFolder = backupFolder_;
    request.scan.backup.gatewayKey = session_.gateway().backupKey();
    // The names are passed only when the library offers the manufacturer function; otherwise the
    // worker gets no names.
    request.scan.names = names_->hasManufacturerFunction() ? names_.get() : nullptr;
    // Counted as running before the worker starts; scanEnded, or the destructor, balances this
    // with operationEnded.
    session_.activity.operationStarted(GatewayOperation::Scan);
    worker_->start(std::move(link), std::move(request));
    // The earlier Check Devices text described the earlier result, so it is cleared.
    checkText_->clear();
    status_->setText(QStringLiteral("Scanning…"));
    setRunning(true);
    Q_EMIT activityChanged();
}

void DeviceScanWindow::stopScan() {
    // This only asks the worker to stop. scanEnded does the rest when the worker finishes, keeping
    // what was found.
    worker_->requestStop();
    status_->setText(QStringLiteral("Stopping…"));
}

void DeviceScanWindow::scanEnded() {
    // Ended first on both paths, so a refusal also gives back the operation counted in startScan.
    session_.activity.operationEnded();
    const OperationOutcome& outcome = worker_->outcome();
    if (!outcome.scan.refusal.empty()) {
        // Nothing was sent: the last result stays.
        session_.prompt().message("The scan was not started: " + outcome.scan.refusal + ".");
        status_->clear();
        setRunning(false);
        Q_EMIT activityChanged();
        return;
    }
    // Even a stopped or failed scan replaces the last result; showResult reports the stop or the
    // failure in the status.
    result_ = outcome.scan.result;
    scanned_ = true;
    showResult();
    // The restore note is added only when the scan went through a configuration and the backup was
    // both restored and verified.
    if (outcome.scan.throughConfiguration && outcome.scan.restored && outcome.scan.restoreVerified)
        status_->setText(
            status_->text() +
            QStringLiteral("; the gateway holds its configuration again (restored and verified)"));
    setRunning(false);
    Q_EMIT activityChanged();
    // Emitted only for a scan that was sent, not for a refusal.
    Q_EMIT scanFinished();
}

void DeviceScanWindow::showResult() {
    // Every table is emptied first, so a channel missing from the new result shows no rows.
    for (QTableWidget* table : tables_)
        table->setRowCount(0);
    int devices = 0;
    for (const ChannelScan& channel : result_.channels) {
        // Channel numbers that have no table are skipped rather than indexed.
        if (channel.channel < 0 || static_cast<std::size_t>(channel.channel) >= tables_.size())
            continue;
        QTableWidget* table = tables_[static_cast<std::size_t>(channel.channel)];
        // There is one row for every address tried, whether it answered or not.
        table->setRowCount(static_cast<int>(channel.addresses.size()));
        for (int row = 0; row < static_cast<int>(channel.addresses.size()); ++row) {
            const ScannedAddress& found = channel.addresses[static_cast<std::size_t>(row)];
            const QStringList cells =
                found.answered
                    ? QStringList{QString::number(found.address),
                                  text(found.tag ? found.tag->tag : ""),
                                  text(found.longTag.value_or("")),
                                  text(manufacturerLabel(found)),
                                  QString::number(found.identity.deviceType),
                                  text(revisionsText(found.identity)),
                                  text(uniqueIdText(found.identity)),
                                  statusOf(found)}
                    : QStringList{QString::number(found.address), {}, {}, {}, {}, {}, {}, statusOf(found)};
            for (int column = 0; column < cells.size(); ++column) {
                auto* item = new QTableWidgetItem(cells[column]);
                if (!found.answered)
                    item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
                table->setItem(row, column, item);
            }
            devices += found.answered ? 1 : 0;
        }
        table->resizeColumnsToContents();
        // The tab shows its device count: channel index 1 with three devices reads "Channel2 (3)".
        tabs_->setTabText(
            channel.channel,
            QStringLiteral("Channel%1 (%2)").arg(channel.channel + 1).arg(channel.devices().size()));
    }
    // For example: "5 device(s) found before the stop; the scan ended early: " followed by the
    // failure text.
    QString status = QStringLiteral("%1 device(s) found").arg(devices);
    if (result_.stopped)
        status += QStringLiteral(" before the stop");
    if (!result_.failure.empty())
        status += QStringLiteral("; the scan ended early: ") + text(result_.failure);
    status_->setText(status);
}

void DeviceScanWindow::createNodes() {
    // All the scanned instruments are added as one step named "Create Nodes". projectChanged is
    // emitted only when addInstruments returns true.
    if (session_.document.addInstruments(instrumentsFromScan(result_), "Create Nodes"))
        Q_EMIT projectChanged();
}

void DeviceScanWindow::checkDevices() {
    // The korvan:: qualifier calls the free function rather than this slot of the same name.
    const DeviceCheck check = korvan::checkDevices(instrumentsOfProject(session_.product), result_);
    QStringList lines;
    for (const DeviceCheckLine& line : check.lines)
        lines << text(line.text);
    if (lines.isEmpty())
        lines << QStringLiteral("The project has no nodes on the channels scanned, and no device was found.");
    checkText_->setPlainText(lines.join(QLatin1Char('\n')));
}

bool DeviceScanWindow::exportTo(const std::string& path) {
    // An empty problem string means the CSV was written; any other string is shown to the
    // engineer, and false is returned.
    if (const std::string problem = os::replaceFileAtomically(path, instrumentListCsv(result_));
        !problem.empty()) {
        session_.prompt().message("The instrument list could not be written: " + problem);
        return false;
    }
    return true;
}

void DeviceScanWindow::exportList() {
    const std::optional<std::string> path =
        session_.prompt().chooseSaveFile({"Instrument List(*.csv)", "csv", "instruments.csv"});
    if (path)
        (void)exportTo(*path);
}

} // namespace korvan::gui
