#pragma once

#include "app/InstrumentNodes.h"
#include "gateway/TransferWorker.h"
#include "tools/DeviceScan.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace korvan {
class CodeTableLibraries;
class GatewayLink;
} // namespace korvan

namespace korvan::gui {

class Session;

// "Find Devices": the HART devices on the gateway's channels, a table per channel (address,
// tag, long tag, manufacturer, device type, revisions, unique identifier, status). "Create
// Nodes" turns them into nodes of the open project as one step, "Check Devices" compares
// them with the project's nodes, "Export…" writes them as an instrument list.
//
// The Vela-3H-RTU is scanned through the pass-through; the TCP models (and the RTU when the
// box is ticked) through a scan configuration, after a question naming how long the PLC's data
// stop. The scan is the core's Scan operation, run over the session's gateway (signed in to
// first when it is not yet) on the same worker as the transfers; while it runs the session
// counts it as the operation running. "Stop" ends it between two exchanges and keeps what was
// found, and a scan configuration is then restored all the same.
class DeviceScanWindow : public QWidget {
    Q_OBJECT
public:
    using LinkFactory = std::function<std::unique_ptr<GatewayLink>(Session&)>;
    // Makes sure the session is signed in to a gateway, asking only when it is not yet; false
    // when the engineer cancelled. By default the gateway the session knows is taken.
    using SignIn = std::function<bool()>;

    explicit DeviceScanWindow(Session& session, QWidget* parent = nullptr);
    ~DeviceScanWindow() override;

    void present();
    void setLinkFactory(LinkFactory factory) { linkFactory_ = std::move(factory); }
    void setSignIn(SignIn signIn) { signIn_ = std::move(signIn); }
    void setBackupFolder(std::string folder) { backupFolder_ = std::move(folder); }
    void setLibraryFolder(std::string folder) { libraryFolder_ = std::move(folder); }

    [[nodiscard]] QCheckBox* channelBox(int channel) const {
        return channels_.at(static_cast<std::size_t>(channel));
    }
    [[nodiscard]] QComboBox* addressesCombo() const { return addresses_; }
    [[nodiscard]] QCheckBox* configurationBox() const { return configuration_; }
    [[nodiscard]] QPushButton* scanButton() const { return scan_; }
    [[nodiscard]] QPushButton* stopButton() const { return stop_; }
    [[nodiscard]] QPushButton* createNodesButton() const { return createNodes_; }
    [[nodiscard]] QPushButton* checkButton() const { return check_; }
    [[nodiscard]] QPushButton* exportButton() const { return export_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] QTableWidget* table(int tab) const { return tables_.at(static_cast<std::size_t>(tab)); }
    [[nodiscard]] QPlainTextEdit* checkText() const { return checkText_; }
    [[nodiscard]] QLabel* statusLabel() const { return status_; }
    [[nodiscard]] const DeviceScanResult& result() const { return result_; }
    [[nodiscard]] TransferWorker& worker() { return *worker_; }

    // Export… without its file dialog.
    bool exportTo(const std::string& path);

Q_SIGNALS:
    // Create Nodes changed the project: the main window shows it again.
    void projectChanged();
    // A scan has ended and its result is shown.
    void scanFinished();
    // A scan started or ended: the session's activity changed, and the actions follow.
    void activityChanged();

public Q_SLOTS:
    void startScan();
    void stopScan();
    void createNodes();
    void checkDevices();
    void exportList();

private:
    void build();
    QHBoxLayout* buildChoices(int channelCount);
    QHBoxLayout* buildButtons();
    void buildTables(int channelCount);
    void showResult();
    void setRunning(bool running);
    void scanEnded();
    [[nodiscard]] DeviceScanOptions options() const;

    Session& session_;
    LinkFactory linkFactory_;
    SignIn signIn_;
    std::string backupFolder_;
    std::string libraryFolder_;
    // The manufacturers' names the worker reads: they outlive it.
    std::unique_ptr<CodeTableLibraries> names_;
    std::unique_ptr<TransferWorker> worker_;
    DeviceScanResult result_;
    bool scanned_ = false;

    std::vector<QCheckBox*> channels_;
    QComboBox* addresses_ = nullptr;
    QCheckBox* configuration_ = nullptr;
    QPushButton* scan_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* createNodes_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* export_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::vector<QTableWidget*> tables_;
    QPlainTextEdit* checkText_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace korvan::gui
