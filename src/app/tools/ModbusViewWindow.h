#pragma once

#include "link/ProductComparison.h"
#include "plc/PlcScanner.h"
#include "plc/PlcTrend.h"
#include "session/LiveMapCheck.h"
#include "support/PendingJob.h"
#include "tools/ModbusWorker.h"

#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QTableView;
class QValueAxis;

namespace korvan {
class CodeTableLibraries;
class CProductTarn;
class GatewayLink;
} // namespace korvan

namespace korvan::gui {

class ModbusValueModel;
struct ModbusValueReading;
class Session;

// "Modbus View": the registers a PLC reads from the gateway, decoded through the project's
// register map and read again at the chosen interval: each value with its unit, age, quality and
// the map's warning. The selected rows are drawn as a trend over the last minutes, which
// "Export..." writes as CSV. A send-data value typed in the Write row goes to the gateway with
// function code 16 after a confirmation.
//
// Every read and write runs on the worker; a tick whose scan has not finished starts none, so a
// silent gateway slows the scans, never the window. Closing the window stops the timer and
// drops the scan in flight.
class ModbusViewWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 1000;
    static constexpr int MinimumIntervalMs = 100;
    static constexpr int TimeoutMs = 1000;

    explicit ModbusViewWindow(Session& session, QWidget* parent = nullptr);
    ~ModbusViewWindow() override;

    // Shows the window with the connection fields taken from the session (the gateway's
    // address or serial port); it starts reading on "Start".
    void present();

    // Where the unit names come from: libMeaslex.so in this folder (default: the program's).
    void setLibraryFolder(std::string folder) { libraryFolder_ = std::move(folder); }

    [[nodiscard]] QLineEdit* hostEdit() const { return connection_.host; }
    [[nodiscard]] QSpinBox* portSpin() const { return connection_.port; }
    [[nodiscard]] QLineEdit* deviceEdit() const { return connection_.device; }
    [[nodiscard]] QSpinBox* intervalSpin() const { return connection_.interval; }
    [[nodiscard]] QPushButton* startButton() const { return connection_.start; }
    [[nodiscard]] QTableView* table() const { return table_; }
    [[nodiscard]] ModbusValueModel* rows() const { return rows_; }
    [[nodiscard]] QLabel* statusLabel() const { return status_; }
    [[nodiscard]] QChartView* chartView() const { return trendChart_.view; }
    [[nodiscard]] QPushButton* exportButton() const { return export_; }
    [[nodiscard]] QLineEdit* writeEdit() const { return writing_.value; }
    [[nodiscard]] QComboBox* writeKind() const { return writing_.kind; }
    [[nodiscard]] QPushButton* writeButton() const { return writing_.button; }
    [[nodiscard]] const PlcTrend& trend() const { return trend_; }
    // Above the table: what the map decoding the values is, when it is not the project's
    // held by the gateway; and the button that lists how the two differ.
    [[nodiscard]] QLabel* mapWarningLabel() const { return mapWarning_; }
    [[nodiscard]] QPushButton* showDifferencesButton() const { return showDifferences_; }
    // Decodes with the project's map without reading the gateway's configuration.
    void setTrustProject(bool trust) { trustProject_ = trust; }
    [[nodiscard]] ModbusWorker& worker() { return worker_; }
    [[nodiscard]] QTimer& timer() { return timer_; }
    [[nodiscard]] bool running() const { return timer_.isActive(); }
    // The points the trend draws of value `index`.
    [[nodiscard]] int trendPoints(std::size_t index) const;

public Q_SLOTS:
    void start();
    void stop();
    void exportTrend();
    void writeSelected();

Q_SIGNALS:
    // A scan has ended and its values are shown.
    void scanShown();
    // A write has ended: true when the gateway took it.
    void writeEnded(bool ok);
    void closed();
    // The gateway's configuration was read and compared: the rows show its map.
    void mapChecked();
    // A difference shown by "Show Differences" was activated.
    void differenceActivated(const korvan::DifferenceTarget& target);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QGroupBox* buildConnection();
    void buildTable();
    void buildChart();
    QGroupBox* buildWriting();
    void tick();
    void runScan();
    void showScan(const PlcScanOutcome& outcome, std::vector<ModbusValueReading> readings,
                  const std::vector<std::optional<double>>& numbers, PlcTrend::Clock::time_point wall,
                  std::chrono::steady_clock::time_point at);
    void followSelection();
    void redrawTrend(PlcTrend::Clock::time_point now);
    void offerWrite();
    void release();
    [[nodiscard]] std::unique_ptr<GatewayLink> configurationLink() const;
    void checkGatewayMap();
    void applyMapCheck(GatewayMapCheck check, int run);
    void showMapDifferences();

    Session& session_;
    QTimer timer_;
    std::string libraryFolder_;
    std::unique_ptr<CodeTableLibraries> codes_;
    std::unique_ptr<PlcScanner> scanner_;
    // The gateway's configuration when it is not the project: the scanner's map points into it.
    std::unique_ptr<CProductTarn> gatewayProduct_;
    std::vector<ProductDifference> mapDifferences_;
    bool trustProject_ = false;
    int mapCheckRun_ = 0;
    PlcTrend trend_;
    std::map<std::size_t, QLineSeries*> series_;
    // A write asked for while a scan ran: it goes when the scan has ended.
    PendingJob<ModbusWorker> pendingWrite_;

    // Where the window reads from and how often, and the button that starts and stops it.
    struct ConnectionFields {
        QLineEdit* host = nullptr;
        QSpinBox* port = nullptr;
        QLineEdit* device = nullptr;
        QSpinBox* interval = nullptr;
        QPushButton* start = nullptr;

        // While the window reads, the button stops it and the connection stays as it is.
        void showReading(bool reading);
    } connection_;
    QLabel* status_ = nullptr;
    QLabel* mapWarning_ = nullptr;
    QPushButton* showDifferences_ = nullptr;
    QTableView* table_ = nullptr;
    ModbusValueModel* rows_ = nullptr;
    // The trend of the selected values: seconds before now across, the values up.
    struct TrendChart {
        QChart* chart = nullptr;
        QChartView* view = nullptr;
        QValueAxis* timeAxis = nullptr;
        QValueAxis* valueAxis = nullptr;
    } trendChart_;
    QPushButton* export_ = nullptr;
    // The Write row: the value, what it is typed as, and the button.
    struct WritingFields {
        QLineEdit* value = nullptr;
        QComboBox* kind = nullptr;
        QPushButton* button = nullptr;
    } writing_;
    // Last, so that it is destroyed first: its destructor waits for the scan in flight, which
    // still reads the scanner and the code tables above.
    ModbusWorker worker_;
    // Reads the gateway's configuration at Start; joined before the window goes.
    std::jthread mapCheck_;
};

} // namespace korvan::gui
