#pragma once

#include "gateway/CDlgupdown.h"
#include "link/ProductComparison.h"
#include "session/ActionTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QSettings;
class QWidget;

namespace korvan {
class CProductTarn;
}

namespace korvan::gui {

class GatewayBackupsDialog;
class VerifyResultDialog;
class ProjectController;
class Session;

// Starts every gateway operation of the main window and shows its outcome: the gateway is
// chosen once (the search window for the TCP models, the serial port dialog for
// Vela-3H-RTU) and used by every later operation until Change Gateway; each operation runs
// through the core's entry point in the transfer dialog; what the outcome does to the
// project is the core's applyOutcome. The actions offered follow the session's activity
// through the core's action table.
class GatewayController : public QObject {
    Q_OBJECT
public:
    GatewayController(Session& session, QSettings& settings, ProjectController& projects, QWidget* window);
    ~GatewayController() override;

    // How the gateway is chosen when none is yet; replaceable by a test.
    void setChoosers(CDlgupdown::Choosers choosers) { choosers_ = std::move(choosers); }
    [[nodiscard]] const CDlgupdown::Choosers& choosers() const { return choosers_; }
    // Choosers that ask only while the session is not signed in.
    [[nodiscard]] CDlgupdown::Choosers signedInChoosers();

    void setBackupFolder(const QString& folder) { backupFolder_ = folder; }
    [[nodiscard]] const QString& backupFolder() const { return backupFolder_; }

    // The actions the table offers now.
    [[nodiscard]] OfferedActions offered() const;
    // "Vela-3H-TCP 10.1.2.3" or "not signed in".
    [[nodiscard]] QString gatewayText() const;

    // The search window (the serial port dialog for Vela-3H-RTU) when the session is not
    // signed in yet, as every operation does first; true when it is signed in afterwards.
    bool ensureSignedIn(QWidget* parent);

    // Change Gateway: the search (or the serial port dialog) again. True when one was chosen.
    bool changeGateway();
    // The gateway for an operation that runs outside the transfer dialog (Find Devices): the
    // signed-in one, or the search (or the serial port dialog) when none is yet. False when
    // the engineer cancelled.
    bool signIn();

    void download();
    void upload();
    void verify();
    void gatewayBackups();
    // Downloads a backup file into the gateway (the open project stays as it is).
    void restoreBackup(const QString& path);
    // Diagnose's upload: the gateway's configuration in a product of its own; null when the
    // operation did not get as far as the gateway (cancelled, refused).
    [[nodiscard]] std::unique_ptr<CProductTarn> uploadForDiagnose();

    [[nodiscard]] VerifyResultDialog* verifyResultWindow() const;
    [[nodiscard]] GatewayBackupsDialog* backupsWindow() const;
    // The differences a verify found, or that the gateway holds the project.
    void showVerifyResult(const std::vector<ProductDifference>& differences, const QString& backup);

Q_SIGNALS:
    // Whatever reads the project waits while an operation rewrites it.
    void holdProjectReaders(bool held);
    // An upload replaced the project's contents: the views show it again.
    void projectReplaced();
    // The caption, after an upload made the project untitled.
    void captionChanged(const QString& caption);
    // The signed-in gateway changed.
    void gatewayChanged(const QString& text);
    // A difference of the verify's result was activated.
    void differenceActivated(const korvan::DifferenceTarget& target);
    // The activity changed: the actions follow.
    void flagsChanged();

private:
    // Runs the operation in the transfer dialog; the dialog's outcome, or none when it did not
    // show (the gateway's choice was cancelled).
    bool runDialog(CDlgupdown& dialog);

    Session& session_;
    QSettings& settings_;
    ProjectController& projects_;
    QWidget* window_;
    QString backupFolder_;
    CDlgupdown::Choosers choosers_;
    QPointer<VerifyResultDialog> verifyResult_;
    QPointer<GatewayBackupsDialog> backupsWindow_;
};

} // namespace korvan::gui
