/*
 * Reads the registers the gateway's map exposes over Modbus TCP or RTU on a timer and shows them
 * as a table and a trend. Start builds a client for the worker and reads the gateway's
 * configuration on a background thread. The result is posted back, compared with the project, and
 * turned into the PlcScanner and the table rows by applyMapCheck. Each tick then updates the ages
 * and, when the worker is idle, runs a scan on the worker thread, whose closure feeds showScan.
 * mapCheckRun_ numbers map checks so that late results are dropped, and writes go through
 * pendingWrite_ on the same worker.
 */
#include "tools/ModbusViewWindow.h"

#include "base/Decimal.h"
#include "base/HexByteText.h"
#include "base/Prompt.h"
#include "gateway/VerifyResultDialog.h"
#include "hart/CodeTableLibraries.h"
#include "link/GatewayLink.h"
#include "mapping/PollBudget.h"
#include "model/CProductTarn.h"
#include "model/GatewayModel.h"
#include "os/FileSystem.h"
#include "session/GatewayTarget.h"
#include "shell/Session.h"
#include "support/Courier.h"
#include "tools/ModbusValueModel.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <set>

namespace korvan::gui {
namespace {

// The longest a value can be old in the gateway: its channel's worst round, every device
// silent and every retry spent.
std::string worstAgeText(const std::vector<ChannelBudget>& budgets, const std::string& channel) {
    // Only the first budget for the channel counts. With no match the text is "-".
    for (const ChannelBudget& budget : budgets) {
        if (budget.channel != channel)
            continue;
        if (!budget.polling)
            return "not polled";
        // For example, a worstMs of 2345.2 rounds up to 2346 and reads "2346 ms", while 12500
        // reads "12 s" because the seconds are truncated.
        const auto ms = static_cast<std::int64_t>(std::ceil(budget.worstMs));
        return ms < 10000 ? decimalText(ms) + " ms" : decimalText(ms / 1000) + " s";
    }
    return "-";
}

// A count of 0 or 1 gives one number. A first register of 40 with a count of 2 gives "40-41".
std::string registersText(const RegisterMapValue& value) {
    return value.registerCount <= 1 ? std::to_string(value.firstRegister)
                                    : std::to_string(value.firstRegister) + "-" +
                                          std::to_string(value.firstRegister + value.registerCount - 1);
}

// Seconds from `now` back to `time`, negative: the trend's x axis ends at 0, the present.
double secondsBefore(PlcTrend::Clock::time_point time, PlcTrend::Clock::time_point now) {
    // A sample taken 15 s ago gives -15.
    return std::chrono::duration<double>(time - now).count();
}

// The span the trend shows: what it holds, at least a minute, at most its window.
constexpr double MinimumSpanSeconds = 60;

std::string scanText(const PlcScanOutcome& outcome) {
    // The clock time is read when the text is built, on the window's thread, after the scan has
    // ended.
    const std::string time = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
    std::string text = "Scan at " + time + ": " + std::to_string(outcome.requests) +
                       (outcome.requests == 1 ? " request" : " requests");
    // The reason given is only the last failure's text, whatever the number of failures.
    if (outcome.failed > 0)
        text += ", " + std::to_string(outcome.failed) + " not read: " + outcome.last.text;
    return text;
}

} // namespace

ModbusViewWindow::ModbusViewWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    build();
    // Each timeout updates the ages and may start a scan (see tick).
    connect(&timer_, &QTimer::timeout, this, &ModbusViewWindow::tick);
    // A write that waits runs first (its own connection, made before this one).
    pendingWrite_.setWorker(&worker_);
    // The connection is closed only when reading has stopped, no job runs and no write waits. A
    // Stop during a scan or with a queued write therefore lets that work end on the open client.
    connect(&worker_, &ModbusWorker::idle, this, [this] {
        if (!timer_.isActive() && !worker_.busy() && !pendingWrite_.waiting())
            (void)worker_.setClient(nullptr); // stopped: the connection closes
    });
}

ModbusViewWindow::~ModbusViewWindow() {
    timer_.stop();
    // Moving the run number on makes applyMapCheck ignore any result that was already posted.
    ++mapCheckRun_;
    if (mapCheck_.joinable()) {
        // Asking for a stop lets the map read's OperationContext end early before the join waits
        // for it.
        mapCheck_.request_stop();
        mapCheck_.join();
    }
    worker_.cancel();
}

void ModbusViewWindow::build() {
    setObjectName(QStringLiteral("ModbusViewWindow"));
    setWindowTitle(QStringLiteral("Modbus View"));
    setAccessibleName(windowTitle());

    QGroupBox* connection = buildConnection();

    mapWarning_ = new QLabel(this);
    mapWarning_->setObjectName(QStringLiteral("mapWarning"));
    mapWarning_->setAccessibleName(QStringLiteral("Register map"));
    mapWarning_->setWordWrap(true);
    mapWarning_->setStyleSheet(
        QStringLiteral("QLabel { background: #fff4c2; border: 1px solid #d9b200; padding: 4px; }"));
    // Hidden until a map check gives a warning; start hides it again.
    mapWarning_->hide();
    showDifferences_ = new QPushButton(QStringLiteral("Show Differences"), this);
    showDifferences_->setAccessibleName(QStringLiteral("Show the differences"));
    showDifferences_->setAutoDefault(false);
    showDifferences_->hide();
    connect(showDifferences_, &QPushButton::clicked, this, &ModbusViewWindow::showMapDifferences);

    status_ = new QLabel(QStringLiteral("Not reading."), this);
    status_->setAccessibleName(QStringLiteral("Scan status"));
    status_->setWordWrap(true);

    buildTable();
    buildChart();

    export_ = new QPushButton(QStringLiteral("Export..."), this);
    export_->setAccessibleName(QStringLiteral("Export the trend as CSV"));
    export_->setAutoDefault(false);
    connect(export_, &QPushButton::clicked, this, &ModbusViewWindow::exportTrend);

    QGroupBox* writing = buildWriting();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(writing, 1);
    bottom->addWidget(export_, 0, Qt::AlignBottom);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setAccessibleName(QStringLiteral("Values and trend"));
    splitter->addWidget(table_);
    splitter->addWidget(trendChart_.view);
    // The table gets three parts of the height for every two parts given to the trend.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connection);
    layout->addWidget(status_);
    auto* warningRow = new QHBoxLayout;
    warningRow->addWidget(mapWarning_, 1);
    warningRow->addWidget(showDifferences_, 0, Qt::AlignVCenter);
    layout->addLayout(warningRow);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(1280, 780);
}

// The gateway's address or serial port, the update interval and Start.
QGroupBox* ModbusViewWindow::buildConnection() {
    auto* connection = new QGroupBox(QStringLiteral("Gateway"), this);
    connection->setAccessibleName(QStringLiteral("Gateway connection"));
    connection_.host = new QLineEdit(connection);
    connection_.host->setAccessibleName(QStringLiteral("Gateway address"));
    connection_.host->setMinimumWidth(140);
    connection_.port = new QSpinBox(connection);
    connection_.port->setRange(1, 65535);
    // 502 is only the first value; present replaces it with the session's configuration port when
    // the fields are empty.
    connection_.port->setValue(502);
    connection_.port->setAccessibleName(QStringLiteral("Modbus TCP port"));
    connection_.device = new QLineEdit(connection);
    connection_.device->setAccessibleName(QStringLiteral("Serial port"));
    connection_.device->setMinimumWidth(140);
    connection_.interval = new QSpinBox(connection);
    // The interval runs from MinimumIntervalMs to one minute, in steps of 100 ms.
    connection_.interval->setRange(MinimumIntervalMs, 60000);
    connection_.interval->setSingleStep(100);
    connection_.interval->setValue(DefaultIntervalMs);
    connection_.interval->setSuffix(QStringLiteral(" ms"));
    connection_.interval->setAccessibleName(QStringLiteral("Update interval"));
    connection_.start = new QPushButton(QStringLiteral("Start"), connection);
    connection_.start->setAccessibleName(QStringLiteral("Start reading"));
    connection_.start->setAutoDefault(false);
    // One button toggles between start and stop; showReading relabels it.
    connect(connection_.start, &QPushButton::clicked, this, [this] { running() ? stop() : start(); });
    // A new interval reaches a running timer at once, and start sets it again from the spin box.
    connect(connection_.interval, &QSpinBox::valueChanged, this, [this](int ms) { timer_.setInterval(ms); });
    auto* connectionRow = new QHBoxLayout(connection);
    // Each caption's object name is its label text, so present can find it with findChild and show
    // or hide it with its field.
    for (auto [label, field] : {std::pair<const char*, QWidget*>{"Address", connection_.host},
                                {"Port", connection_.port},
                                {"Serial port", connection_.device},
                                {"Interval", connection_.interval}}) {
        auto* caption = new QLabel(QString::fromUtf8(label), connection);
        caption->setBuddy(field);
        caption->setObjectName(QString::fromUtf8(label));
        connectionRow->addWidget(caption);
        connectionRow->addWidget(field);
    }
    connectionRow->addStretch(1);
    connectionRow->addWidget(connection_.start);
    return connection;
}

// The values read, one row each; the selection picks the trend's values and what is written.
void ModbusViewWindow::buildTable() {
    rows_ = new ModbusValueModel(this);
    table_ = new QTableView(this);
    table_->setAccessibleName(QStringLiteral("Values"));
    table_->setModel(rows_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Eight widths for the first eight columns; Warning, the last column, stretches to the edge.
    // applyMapCheck later fits the Tag width to the tags.
    const int widths[] = {260, 80, 150, 110, 130, 90, 110, 90};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        table_->setColumnWidth(c, widths[c]);
    // A change of selection both reshapes the trend's series and decides whether the write
    // controls apply.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        followSelection();
        offerWrite();
    });
}

void ModbusViewWindow::buildChart() {
    trendChart_.chart = new QChart;
    trendChart_.chart->setTitle(QStringLiteral("Trend of the selected values"));
    trendChart_.chart->legend()->setAlignment(Qt::AlignBottom);
    trendChart_.chart->setMargins(QMargins(4, 4, 4, 4));
    // The time axis runs in negative seconds up to 0, which is now; redrawTrend sets its range.
    trendChart_.timeAxis = new QValueAxis(trendChart_.chart);
    trendChart_.timeAxis->setLabelFormat(QStringLiteral("%.0f s"));
    trendChart_.timeAxis->setTitleText(QStringLiteral("Time before now"));
    trendChart_.timeAxis->setTickCount(7);
    trendChart_.valueAxis = new QValueAxis(trendChart_.chart);
    trendChart_.valueAxis->setLabelFormat(QStringLiteral("%g"));
    trendChart_.chart->addAxis(trendChart_.timeAxis, Qt::AlignBottom);
    trendChart_.chart->addAxis(trendChart_.valueAxis, Qt::AlignLeft);
    trendChart_.view = new QChartView(trendChart_.chart, this);
    trendChart_.view->setAccessibleName(QStringLiteral("Trend"));
    trendChart_.view->setRenderHint(QPainter::Antialiasing);
    trendChart_.view->setMinimumHeight(220);
}

// A value typed for the selected Request data row, and how it is to be read.
QGroupBox* ModbusViewWindow::buildWriting() {
    auto* writing = new QGroupBox(QStringLiteral("Write send data"), this);
    writing->setAccessibleName(writing->title());
    writing_.value = new QLineEdit(writing);
    writing_.value->setAccessibleName(QStringLiteral("Value to write"));
    writing_.value->setPlaceholderText(QStringLiteral("select a Request data row"));
    writing_.kind = new QComboBox(writing);
    writing_.kind->setAccessibleName(QStringLiteral("Value typed as"));
    writing_.kind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    writing_.button = new QPushButton(QStringLiteral("Write"), writing);
    writing_.button->setAccessibleName(QStringLiteral("Write the value"));
    writing_.button->setAutoDefault(false);
    connect(writing_.button, &QPushButton::clicked, this, &ModbusViewWindow::writeSelected);
    auto* writeRow = new QHBoxLayout(writing);
    writeRow->addWidget(writing_.value, 1);
    writeRow->addWidget(writing_.kind);
    writeRow->addWidget(writing_.button);
    // buildTable must run first, because offerWrite reads the table's selection. With nothing
    // selected, the controls start disabled.
    offerWrite();
    return writing;
}

void ModbusViewWindow::present() {
    const bool tcp = isTcpModel(session_.state.model);
    // The gateway the configuration tools reach: it answers Modbus TCP on the same port as the
    // configuration tunnel. Typed values are kept between openings.
    if (!running() && connection_.host->text().isEmpty() && connection_.device->text().isEmpty()) {
        connection_.host->setText(QString::fromStdString(session_.state.gatewayIp));
        connection_.port->setValue(session_.link.configurationPort);
        connection_.device->setText(QString::fromStdString(session_.state.serialPortName));
    }
    // TCP models show the address and port fields; other models show the serial port field. The
    // captions are found by the names set in buildConnection.
    for (QWidget* field : {static_cast<QWidget*>(connection_.host), static_cast<QWidget*>(connection_.port)})
        field->setVisible(tcp);
    connection_.device->setVisible(!tcp);
    for (const char* name : {"Address", "Port"})
        if (auto* label = findChild<QLabel*>(QString::fromUtf8(name)))
            label->setVisible(tcp);
    if (auto* label = findChild<QLabel*>(QStringLiteral("Serial port")))
        label->setVisible(!tcp);
    show();
    raise();
    activateWindow();
}

void ModbusViewWindow::start() {
    if (running())
        return;
    // whenIdle calls start again once the earlier scan has ended, and the running() check above
    // keeps a second Start from doubling it.
    if (worker_.busy()) {
        // The scan of an earlier start is still ending: start once it has.
        worker_.whenIdle(this, [this] { start(); });
        return;
    }
    const bool tcp = isTcpModel(session_.state.model);
    std::unique_ptr<os::ModbusClient> client;
    if (tcp) {
        os::ModbusTcpSettings settings;
        settings.host = connection_.host->text().trimmed().toStdString();
        settings.port = static_cast<std::uint16_t>(connection_.port->value());
        settings.timeoutMs = TimeoutMs;
        if (settings.host.empty()) {
            session_.prompt().message("Type the gateway's address first.");
            return;
        }
        client = std::make_unique<os::ModbusClient>(settings);
    } else {
        const std::string device = connection_.device->text().trimmed().toStdString();
        if (device.empty()) {
            session_.prompt().message("Type the serial port first.");
            return;
        }
        // The serial framing comes from the project's network bus settings; only the device name
        // and timeout come from here.
        os::ModbusRtuSettings settings = rtuSettingsOf(session_.product.networkBus(), device);
        settings.timeoutMs = TimeoutMs;
        client = std::make_unique<os::ModbusClient>(settings);
    }
    // The code tables are bound once and kept for later starts. The result of bind is not checked;
    // without a unit function, runScan passes no code tables.
    if (!codes_) {
        codes_ = std::make_unique<CodeTableLibraries>(session_.prompt());
        (void)(libraryFolder_.empty() ? codes_->bind() : codes_->bind(libraryFolder_));
    }
    (void)worker_.setClient(std::move(client));
    // With no scanner, tick runs no scan until applyMapCheck has built one from the new map.
    scanner_.reset();
    gatewayProduct_.reset();
    rows_->setEntries({});
    mapWarning_->hide();
    showDifferences_->hide();
    connection_.showReading(true);
    status_->setText(QStringLiteral("Reading the gateway's configuration..."));
    timer_.setInterval(connection_.interval->value());
    // The timer runs from now on, but its ticks only update the ages until the map check ends.
    timer_.start();
    checkGatewayMap();
}

std::unique_ptr<GatewayLink> ModbusViewWindow::configurationLink() const {
    // No link means no configuration is read and the map is checked without the gateway's side.
    if (trustProject_)
        return nullptr;
    GatewayTarget target = session_.gateway();
    if (target.linkKind == LinkKind::Ethernet) {
        // The gateway answers its configuration on the Modbus port.
        target.ethernet.host = connection_.host->text().trimmed().toStdString();
        target.ethernet.configurationPort = static_cast<std::uint16_t>(connection_.port->value());
        return makeLink(target);
    }
    // A Vela-3H-RTU's configuration port is not its Modbus line: only a port signed in to for
    // the configuration, and not the Modbus line itself, can be read.
    const std::string modbusLine = connection_.device->text().trimmed().toStdString();
    // A null link is returned when the session is not signed in, has no configuration port, or
    // would share the Modbus line.
    if (!session_.signedIn() || target.serialDevice.empty() || target.serialDevice == modbusLine)
        return nullptr;
    return makeLink(target);
}

void ModbusViewWindow::checkGatewayMap() {
    std::shared_ptr<GatewayLink> link = configurationLink();
    // Worked out here so the thread doesn't touch the link's kind afterwards.
    const bool ethernet = link != nullptr && link->isEthernet();
    if (mapCheck_.joinable())
        mapCheck_.join();
    Courier* courier = Courier::of(this);
    const int run = ++mapCheckRun_;
    // The model is copied for the thread; the project itself is only read later, on the window's
    // thread.
    const GatewayModel model = session_.product.gatewayModel();
    // Only the read runs off the window's thread; the comparison reads the project as it is
    // when the read has ended.
    mapCheck_ = std::jthread([this, courier, link, run, model, ethernet](std::stop_token stop) {
        auto check =
            std::make_shared<GatewayMapCheck>(readGatewayMap(model, link.get(), OperationContext(stop)));
        courier->post([this, check, run, ethernet] {
            // The comparison runs in the posted closure, against the project as it is when the
            // read has ended.
            compareGatewayMap(*check, session_.product, ethernet);
            applyMapCheck(std::move(*check), run);
        });
    });
}

void ModbusViewWindow::applyMapCheck(GatewayMapCheck check, int run) {
    // The thread's last step was the post that led here, so the join only waits for it to return.
    if (mapCheck_.joinable())
        mapCheck_.join();
    // A result from an earlier run, or one arriving after Stop, changes nothing.
    if (run != mapCheckRun_ || !running())
        return;
    mapDifferences_ = check.differences;
    const std::string warning = check.warning();
    mapWarning_->setText(QString::fromStdString(warning));
    mapWarning_->setVisible(!warning.empty());
    showDifferences_->setVisible(check.result == GatewayMapCheck::Result::Differs);
    // The gateway's own configuration decodes the values only when it differs from the project and
    // was read. Otherwise the project is used, because start cleared gatewayProduct_.
    if (check.result == GatewayMapCheck::Result::Differs && check.gateway)
        gatewayProduct_ = std::move(check.gateway);
    const CProductTarn& decoding = gatewayProduct_ ? *gatewayProduct_ : session_.product;
    // The map of what the gateway holds as it is now; an edit later is read at the next Start.
    scanner_ = std::make_unique<PlcScanner>(buildRegisterMap(decoding));
    const std::vector<ChannelBudget> budgets = PollBudget::ofProduct(decoding);
    std::vector<ModbusValueEntry> entries;
    int tagWidth = 0;
    const QFontMetrics metrics = table_->fontMetrics();
    // The row indices match the scanner's value indices, which readings, the trend and writes all
    // rely on.
    for (std::size_t i = 0; i < scanner_->map().values.size(); ++i) {
        const RegisterMapValue& value = scanner_->map().values[i];
        ModbusValueEntry entry{plcTagName(value), registersText(value), std::string(value.dataType),
                               plcValueWarning(scanner_->map(), i), worstAgeText(budgets, value.channel)};
        tagWidth = std::max(tagWidth, metrics.horizontalAdvance(QString::fromStdString(entry.tag)));
        entries.push_back(std::move(entry));
    }
    // The trend's indices belong to the old map, so its samples and series are dropped.
    trend_.clear();
    for (auto& [index, series] : series_)
        trendChart_.chart->removeSeries(series);
    series_.clear();
    table_->clearSelection();
    rows_->setEntries(std::move(entries));
    // The tags in full, unless one is unusually long.
    table_->setColumnWidth(ModbusValueModel::Tag, std::clamp(tagWidth + 16, 200, 420));
    status_->setText(scanner_->plan().empty()
                         ? QStringLiteral("The project maps no register: nothing to read.")
                         : QStringLiteral("Reading..."));
    Q_EMIT mapChecked();
    // The first scan starts at once instead of waiting a full interval.
    tick();
}

void ModbusViewWindow::showMapDifferences() {
    auto* window = new VerifyResultDialog(mapDifferences_, false, this);
    // The dialog deletes itself on close, and its activated differences are passed on as this
    // window's signal.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("The gateway's configuration and the project"));
    connect(window, &VerifyResultDialog::differenceActivated, this, &ModbusViewWindow::differenceActivated);
    window->show();
}

void ModbusViewWindow::ConnectionFields::showReading(bool reading) {
    start->setText(reading ? QStringLiteral("Stop") : QStringLiteral("Start"));
    start->setAccessibleName(reading ? QStringLiteral("Stop reading") : QStringLiteral("Start reading"));
    // The fields are locked while reading, because the running client was built from them.
    for (QWidget* field :
         {static_cast<QWidget*>(host), static_cast<QWidget*>(port), static_cast<QWidget*>(device)})
        field->setEnabled(!reading);
}

void ModbusViewWindow::stop() {
    timer_.stop();
    // Drops any map check result still on its way, and drop discards a write that has not started.
    ++mapCheckRun_;
    pendingWrite_.drop();
    connection_.showReading(false);
    status_->setText(QStringLiteral("Not reading."));
    // release happens before offerWrite, which then finds nothing to enable because reading has
    // stopped.
    release();
    offerWrite();
}

void ModbusViewWindow::release() {
    // cancel leaves the client to be let go by the idle handler in the constructor once the scan
    // ends.
    if (worker_.busy())
        worker_.cancel(); // the client is let go once the scan in flight has ended
    else
        (void)worker_.setClient(nullptr);
}

void ModbusViewWindow::tick() {
    // The ages grow on every tick. A scan starts only when the worker is idle, a map is set and
    // its plan reads something, so a scan slower than the interval skips ticks instead of queuing
    // them.
    rows_->touchAges(std::chrono::steady_clock::now());
    if (!worker_.busy() && scanner_ && !scanner_->plan().empty())
        runScan();
}

void ModbusViewWindow::runScan() {
    PlcScanner* scanner = scanner_.get();
    // Without a unit function the readings are decoded with no code tables.
    CodeTexts* codes = codes_ && codes_->hasUnitFunction() ? codes_.get() : nullptr;
    (void)worker_.run([this, scanner, codes](os::ModbusClient& client, std::stop_token) {
        const PlcScanOutcome outcome = scanner->scan(client);
        // The steady time drives the ages, and the trend's own clock stamps its samples.
        const auto at = std::chrono::steady_clock::now();
        const auto wall = PlcTrend::Clock::now();
        const std::size_t count = scanner->map().values.size();
        std::vector<ModbusValueReading> readings(count);
        std::vector<std::optional<double>> numbers(count);
        for (std::size_t i = 0; i < count; ++i) {
            PlcReading reading = scanner->reading(i, codes, at);
            ModbusValueReading& shown = readings[i];
            shown.value = std::move(reading.decoded.text);
            shown.unit = std::move(reading.decoded.unit);
            shown.quality = qualityText(reading.quality, reading.exceptionCode);
            shown.bad = reading.quality != PlcQuality::Read;
            shown.age = reading.age;
            // Only values read at this scan give the trend a number, so failed reads leave gaps
            // and not stale points.
            if (reading.quality == PlcQuality::Read)
                numbers[i] = reading.decoded.number;
        }
        // The Result closure is carried back and calls showScan with the readings moved in.
        return ModbusWorker::Result(
            [this, outcome, readings = std::move(readings), numbers = std::move(numbers), wall,
             at]() mutable { showScan(outcome, std::move(readings), numbers, wall, at); });
    });
}

void ModbusViewWindow::showScan(const PlcScanOutcome& outcome, std::vector<ModbusValueReading> readings,
                                const std::vector<std::optional<double>>& numbers,
                                PlcTrend::Clock::time_point wall, std::chrono::steady_clock::time_point at) {
    // setReadings drops readings whose count doesn't match the rows, for example after a map
    // change.
    rows_->setReadings(std::move(readings), at);
    // Time has passed since the scan ended, so the ages are brought up to now.
    rows_->touchAges(std::chrono::steady_clock::now());
    // Only followed rows that hold a number get a sample.
    for (const std::size_t index : trend_.followed())
        if (index < numbers.size() && numbers[index])
            trend_.add(index, wall, *numbers[index]);
    redrawTrend(wall);
    status_->setText(QString::fromStdString(scanText(outcome)));
    Q_EMIT scanShown();
}

void ModbusViewWindow::followSelection() {
    if (!scanner_)
        return;
    std::set<std::size_t> selected;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        selected.insert(static_cast<std::size_t>(index.row()));
    // Rows no longer selected lose both their trend samples and their chart series.
    for (const std::size_t index : trend_.followed()) {
        if (selected.count(index) != 0)
            continue;
        trend_.unfollow(index);
        if (const auto found = series_.find(index); found != series_.end()) {
            trendChart_.chart->removeSeries(found->second);
            delete found->second;
            series_.erase(found);
        }
    }
    for (const std::size_t index : selected) {
        // Rows already followed, or past the map's end, are skipped.
        if (trend_.follows(index) || index >= scanner_->map().values.size())
            continue;
        const std::string& tag = rows_->entry(static_cast<int>(index)).tag;
        // The unit is the last reading's, which is empty before the first scan.
        trend_.follow(index, tag, rows_->unit(static_cast<int>(index)));
        auto* series = new QLineSeries;
        series->setName(QString::fromStdString(tag));
        trendChart_.chart->addSeries(series);
        series->attachAxis(trendChart_.timeAxis);
        series->attachAxis(trendChart_.valueAxis);
        series_[index] = series;
    }
    redrawTrend(PlcTrend::Clock::now());
}

// Rebuilds each series from its samples relative to now, then sets both axes.
void ModbusViewWindow::redrawTrend(PlcTrend::Clock::time_point now) {
    double low = 0;
    double high = 0;
    double span = MinimumSpanSeconds;
    bool any = false;
    for (auto& [index, series] : series_) {
        QList<QPointF> points;
        const auto& samples = trend_.samples(index);
        points.reserve(static_cast<qsizetype>(samples.size()));
        for (const PlcTrend::Sample& sample : samples) {
            const double x = secondsBefore(sample.time, now);
            points.append(QPointF(x, sample.value));
            // low and high cover every series, so all share one value axis.
            low = any ? std::min(low, sample.value) : sample.value;
            high = any ? std::max(high, sample.value) : sample.value;
            span = std::max(span, -x);
            any = true;
        }
        series->replace(points);
    }
    // Whole half minutes, so that the axis's seven ticks fall on round seconds.
    span = std::min(std::ceil(span / 30) * 30, std::chrono::duration<double>(trend_.window()).count());
    trendChart_.timeAxis->setRange(-span, 0);
    if (!any) {
        // With no samples, the value axis shows 0 to 1.
        trendChart_.valueAxis->setRange(0, 1);
        return;
    }
    // Spread values get 10 % of their range on each side. Flat values get 10 % of their size but
    // at least 1: all 50 gives 45 to 55, and all 0 gives -1 to 1.
    const double margin = high > low ? (high - low) * 0.1 : std::max(std::abs(high) * 0.1, 1.0);
    trendChart_.valueAxis->setRange(low - margin, high + margin);
    trendChart_.valueAxis->applyNiceNumbers();
}

int ModbusViewWindow::trendPoints(std::size_t index) const {
    const auto found = series_.find(index);
    // Zero when the row has no series.
    return found == series_.end() ? 0 : static_cast<int>(found->second->count());
}

void ModbusViewWindow::exportTrend() {
    if (trend_.empty()) {
        session_.prompt().message(
            "Select rows with numbers and let the trend draw them before exporting it.");
        return;
    }
    const std::optional<std::string> path =
        session_.prompt().chooseSaveFile({"CSV File(*.csv)", "csv", "modbus-trend.csv"});
    // No path means the user cancelled.
    if (!path)
        return;
    // The CSV is written in one step, and a non-empty return is the reason it failed.
    if (const std::string problem = os::replaceFileAtomically(*path, trend_.csvText()); !problem.empty())
        session_.prompt().message("Cannot write " + *path + ": " + problem);
}

void ModbusViewWindow::offerWrite() {
    // The kinds are filled again on every call, each item carrying its PlcEntry as data for
    // writeSelected.
    writing_.kind->clear();
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    const bool one = selected.size() == 1 && scanner_ &&
                     static_cast<std::size_t>(selected.front().row()) < scanner_->map().values.size();
    const RegisterMapValue* value =
        one ? &scanner_->map().values[static_cast<std::size_t>(selected.front().row())] : nullptr;
    // Only a single selected row of send memory can be written.
    const bool send = value != nullptr && value->memory == RegisterMapValue::Memory::Send;
    if (send)
        for (const PlcEntry entry : entriesFor(*value))
            writing_.kind->addItem(
                QString::fromUtf8(entryName(entry).data(), static_cast<qsizetype>(entryName(entry).size())),
                static_cast<int>(entry));
    // The kinds are listed even when stopped, but the controls work only while reading.
    const bool enabled = send && running();
    for (QWidget* field : {static_cast<QWidget*>(writing_.value), static_cast<QWidget*>(writing_.kind),
                           static_cast<QWidget*>(writing_.button)})
        field->setEnabled(enabled);
}

void ModbusViewWindow::writeSelected() {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    // The conditions are checked again, because the state may have changed since offerWrite ran.
    if (!running() || !scanner_ || selected.size() != 1 || writing_.kind->currentIndex() < 0)
        return;
    // A copy of the value, because the job runs on the worker and a later map check may replace
    // the map.
    const RegisterMapValue value =
        scanner_->map().values.at(static_cast<std::size_t>(selected.front().row()));
    if (value.memory != RegisterMapValue::Memory::Send)
        return;
    const auto entry = static_cast<PlcEntry>(writing_.kind->currentData().toInt());
    const std::string text = writing_.value->text().trimmed().toStdString();
    std::string problem;
    // encodePlcEntry gives no bytes and fills problem when the text doesn't fit the chosen kind.
    const auto bytes = encodePlcEntry(value, entry, text, problem);
    if (!bytes) {
        session_.prompt().message(problem);
        return;
    }
    const std::string registers = registersText(value);
    // The question names the registers; a two-register value at 40 reads "registers 40-41".
    const std::string question = "Write " + text + " (" + hexByteText(*bytes) + ") to register" +
                                 (value.registerCount > 1 ? "s " : " ") + registers + ", " +
                                 plcTagName(value) + "?";
    if (session_.prompt().ask(QuestionId::WriteModbusValue, question, Buttons::YesNo) != Answer::Yes)
        return;
    // The write's job runs on the worker, and its closure reports on the window's thread.
    ModbusWorker::Job job = [this, value, data = *bytes](os::ModbusClient& client, std::stop_token) {
        const os::ModbusResult result = writePlcValue(client, value, data);
        return ModbusWorker::Result([this, result] {
            if (!result.ok())
                session_.prompt().message("The gateway did not take the value: " + result.text);
            status_->setText(result.ok() ? QStringLiteral("Written.") : QString::fromStdString(result.text));
            Q_EMIT writeEnded(result.ok());
        });
    };
    (void)pendingWrite_.run(std::move(job));
}

void ModbusViewWindow::closeEvent(QCloseEvent* event) {
    // Stopping first ends the timer, the map check result and the client before the window closes.
    stop();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

} // namespace korvan::gui
