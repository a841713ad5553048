#pragma once

#include "gateway/ExchangeWorker.h"
#include "model/ProjectTreeItem.h"
#include "tools/DiagnoseExchange.h"
#include "tools/DiagnoseState.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QTreeView;

namespace korvan::gui {

class CDlgCommandIOData;
class ItemValueModel;
template <class Worker> class PendingJob;
class Session;

// "Diagnose ": the gateway's run-time state while it works. The tree at the left holds the
// buses and nodes of the product; selecting a channel reads its state machine and counters,
// a node the result of each of its uploaded commands, again every second while periodic
// refresh is on. "Reset" clears a channel's error. Double-clicking a command row of a node
// shows the command I/O data window, which shares this window's link and worker.
//
// Every exchange runs on the worker; a tick whose exchange has not finished starts none, a
// button's exchange waits for it. Closing the window stops the timer, drops what is still
// to come and closes the link (the worker waits for the exchange in flight).
class CDlgDiagnose : public QWidget {
    Q_OBJECT
public:
    static constexpr int TickMs = 1000;
    static constexpr int ItemWidth = 150;
    static constexpr int ValueWidth = 170;

    CDlgDiagnose(Session& session, CDlgCommandIOData* ioWindow, QWidget* parent = nullptr);
    ~CDlgDiagnose() override;

    // Opens the window over the link the session's state names (after the upload): a serial
    // port is opened first, and when it cannot be the window does not show.
    void start();
    // Opens the window over the configuration the gateway holds, uploaded into a product of
    // Diagnose's own: the open project is not touched.
    void start(std::unique_ptr<CProductTarn> gateway);
    // The configuration the window shows: the gateway's own once given, else the project.
    [[nodiscard]] const CProductTarn& product() const;
    [[nodiscard]] bool showsGatewayConfiguration() const { return gateway_ != nullptr; }
    // "Open as Project": takes the gateway's configuration into the main window.
    [[nodiscard]] QPushButton* openAsProjectButton() const { return operation_.openAsProject; }

    using LinkFactory = std::function<std::unique_ptr<GatewayLink>(Session&)>;
    void setLinkFactory(LinkFactory factory) { linkFactory_ = std::move(factory); }

    [[nodiscard]] const DiagnoseState& state() const { return state_; }
    [[nodiscard]] QTreeView* tree() const { return tree_; }
    [[nodiscard]] QStandardItemModel* treeModel() const { return treeModel_; }
    [[nodiscard]] QTableView* list() const { return list_; }
    [[nodiscard]] ItemValueModel* rows() const { return rowsModel_; }
    [[nodiscard]] QPushButton* refreshButton() const { return operation_.refresh; }
    [[nodiscard]] QPushButton* resetButton() const { return operation_.reset; }
    [[nodiscard]] QPushButton* periodicButton() const { return operation_.periodic; }
    [[nodiscard]] QTimer& timer() { return timer_; }
    [[nodiscard]] ExchangeWorker& worker() { return worker_; }
    // The tree item of a label ("Channel1", "Node(0)"), for selecting it.
    [[nodiscard]] QModelIndex indexOf(const QString& label) const;
    // Whether the node's item shows the error image.
    [[nodiscard]] bool showsError(const QModelIndex& index) const;

public Q_SLOTS:
    void refresh();
    void reset();
    void togglePeriodic();

Q_SIGNALS:
    // The window has opened over its link.
    void opened();
    // A read has ended and its outcome is shown.
    void readingShown();
    // The window has closed, for the main window.
    void closed();
    // "Open as Project" was pressed: the main window takes product() as its project.
    void openAsProjectRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void buildViews();
    // The "Operation" box and its buttons.
    QGroupBox* buildOperation();
    void showOpened();
    void rebuildTree();
    void appendItems(QStandardItem* parent, const std::vector<ProjectTreeItem>& items);
    void selectItem(const QModelIndex& index);
    void tick();
    [[nodiscard]] ExchangeWorker::Job readJob();
    void readSelected();
    void showReading(const DiagnoseReading& reading, int selection);
    void showNodeReply(const StatusReply& reply, COrlaNode* node, int selection);
    void markNode(COrlaNode* node, bool error);
    void openCommandData(const QModelIndex& index);
    void reportStopped(bool stop);

    Session& session_;
    std::unique_ptr<CProductTarn> gateway_;
    QPointer<CDlgCommandIOData> ioWindow_;
    LinkFactory linkFactory_;
    ExchangeWorker worker_;
    PendingJob<ExchangeWorker>* pending_ = nullptr;
    DiagnoseState state_;
    // Counts selections, so that a reading of an item no longer selected fills no list.
    int selection_ = 0;
    // A message of a reading is on screen: the timer starts no other meanwhile.
    bool reporting_ = false;
    // The rows shown, with the command number each command row stands for.
    std::vector<DiagnoseRow> shownRows_;
    std::vector<ProjectTreeItem> treeItems_;
    QTimer timer_;
    QTreeView* tree_ = nullptr;
    QStandardItemModel* treeModel_ = nullptr;
    QTableView* list_ = nullptr;
    ItemValueModel* rowsModel_ = nullptr;
    // The buttons of the "Operation" box.
    struct OperationButtons {
        QPushButton* refresh = nullptr;
        QPushButton* reset = nullptr;
        QPushButton* periodic = nullptr;
        QPushButton* openAsProject = nullptr;
    } operation_;
};

} // namespace korvan::gui
