#pragma once

#include "app/LoopCheck.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace korvan::gui {

class Session;
class TransferWorker;

// "Loop Check": every value the PLC reads beside what its device reports, grouped by channel
// and device, each with its result in words and colour and the likely cause. "Check All"
// checks every polled value, "Check Device" the selected device's again; a double click on a
// value asks for its command in the project tree. The check is the core's loop check
// operation over the session's gateway, run by the transfer worker; the plan is made from the
// project on the user-interface thread first, so the project stays free to edit meanwhile.
// While it runs, the session counts it as its running operation.
class LoopCheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoopCheckWindow(Session& session, QWidget* parent = nullptr);
    ~LoopCheckWindow() override;

    void present();

    // Signs the session in to a gateway when it is not yet (the search window, or the serial
    // port dialog); false when none was chosen. Without one, the gateway the session names
    // is taken as it is.
    using SignIn = std::function<bool(QWidget* parent)>;
    void setSignIn(SignIn signIn) { signIn_ = std::move(signIn); }

    [[nodiscard]] QLineEdit* toleranceEdit() const { return tolerance_; }
    [[nodiscard]] QLineEdit* modbusPortEdit() const { return modbusPort_; }
    [[nodiscard]] QPushButton* checkAllButton() const { return checkAll_; }
    [[nodiscard]] QPushButton* checkDeviceButton() const { return checkDevice_; }
    [[nodiscard]] QTreeView* view() const { return view_; }
    [[nodiscard]] QStandardItemModel* model() const { return model_; }
    [[nodiscard]] QLabel* statusLabel() const { return status_; }
    [[nodiscard]] const std::vector<LoopCheckRow>& results() const { return results_; }
    [[nodiscard]] bool busy() const;

public Q_SLOTS:
    void checkAll();
    void checkSelectedDevice();

Q_SIGNALS:
    // A value was double-clicked: its command, to be selected in the project tree.
    void commandChosen(int channelIndex, quint32 nodeAddress, int commandNumber);
    // A check has ended and its results are shown.
    void checked();
    // A check started or ended: the session's running operation changed.
    void activityChanged();

private:
    void build();
    void buildResults();
    void start(std::optional<std::pair<int, std::uint32_t>> device);
    void finished(std::optional<std::pair<int, std::uint32_t>> device);
    void showResults(LoopCheckOutcome outcome, std::optional<std::pair<int, std::uint32_t>> device);
    void rebuildModel();
    [[nodiscard]] std::optional<std::pair<int, std::uint32_t>> selectedDevice() const;
    void activated(const class QModelIndex& index);

    Session& session_;
    TransferWorker* worker_ = nullptr;
    SignIn signIn_;
    std::optional<std::pair<int, std::uint32_t>> running_; // the device a running check is of
    QLineEdit* tolerance_ = nullptr;
    QLineEdit* modbusPort_ = nullptr;
    QLabel* modbusPortLabel_ = nullptr;
    QPushButton* checkAll_ = nullptr;
    QPushButton* checkDevice_ = nullptr;
    QLabel* status_ = nullptr;
    QTreeView* view_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    std::vector<LoopCheckRow> results_;
};

} // namespace korvan::gui
