/*
 * Starts the main window's gateway operations and turns their outcomes into project changes and
 * signals. Each operation builds a CDlgupdown for its direction and hands it to runDialog.
 * runDialog sets the backup folder, prepares the dialog with choosers that ask only while the
 * session is not signed in, and runs it modally, emitting flagsChanged around it. Download and
 * upload hold the project's readers during the dialog. Upload applies its outcome to the document;
 * verify and download open a result window; a restore loads a backup into a separate product and
 * then downloads it.
 */
#include "gateway/GatewayController.h"

#include "app/AppState.h"
#include "app/ProjectDocument.h"
#include "app/ProjectLoad.h"
#include "gateway/GatewayBackupsDialog.h"
#include "gateway/VerifyResultDialog.h"
#include "model/CProductTarn.h"
#include "network/CSearch.h"
#include "session/GatewayOperation.h"
#include "shell/ProjectController.h"
#include "shell/Session.h"

#include <QPushButton>
#include <QSettings>
#include <QWidget>

namespace korvan::gui {

GatewayController::GatewayController(Session& session, QSettings& settings, ProjectController& projects,
                                     QWidget* window)
    : QObject(window), session_(session), settings_(settings), projects_(projects), window_(window),
      backupFolder_(CDlgupdown::defaultBackupFolder()), choosers_(CDlgupdown::defaultChoosers()) {
    // The TCP models' gateway is the one signed in to in the search window; its Cancel
    // closes the operation before its dialog shows.
    choosers_.gateway = [](Session& searched, QWidget* parent) {
        // The gateway counts as chosen whenever runGatewaySearch returns a value.
        return runGatewaySearch(searched, parent).has_value();
    };
}

GatewayController::~GatewayController() = default;

VerifyResultDialog* GatewayController::verifyResultWindow() const {
    return verifyResult_;
}

GatewayBackupsDialog* GatewayController::backupsWindow() const {
    return backupsWindow_;
}

CDlgupdown::Choosers GatewayController::signedInChoosers() {
    CDlgupdown::Choosers choosers;
    // Once signed in, the gateway is not asked for again; a choice made here signs in.
    const auto once = [this](CDlgupdown::Choose choose) -> CDlgupdown::Choose {
        // When already signed in, the wrapped chooser returns true without asking. Otherwise an
        // empty or refusing chooser gives false, and signIn() is called after a successful choice
        // that did not sign in. gatewayChanged follows every successful choice, and the result is
        // whether the session is now signed in.
        return [this, choose = std::move(choose)](Session& session, QWidget* parent) {
            if (session.signedIn())
                return true;
            if (!choose || !choose(session, parent))
                return false;
            if (!session.signedIn())
                session.signIn();
            Q_EMIT gatewayChanged(gatewayText());
            return session.signedIn();
        };
    };
    // Only these two choosers are copied into the result, each wrapped by once.
    choosers.serialPort = once(choosers_.serialPort);
    choosers.gateway = once(choosers_.gateway);
    return choosers;
}

// Gathers mode, model, serial-debug permission, undo/redo state and whether a project is open. The
// session's activity adjusts this situation before the action table is consulted.
OfferedActions GatewayController::offered() const {
    ActionSituation situation;
    situation.mode = session_.state.mode;
    situation.model = session_.state.model;
    situation.serialDebugAllowed = session_.state.serialDebugAllowed;
    situation.canUndo = session_.document.history().canUndo();
    situation.canRedo = session_.document.history().canRedo();
    situation.projectOpen = session_.document.hasProject();
    return offeredActions(session_.activity.situation(situation));
}

QString GatewayController::gatewayText() const {
    if (!session_.signedIn())
        return QString::fromUtf8(notSignedInText.data(), static_cast<int>(notSignedInText.size()));
    return QString::fromStdString(session_.gateway().describe());
}

bool GatewayController::ensureSignedIn(QWidget* parent) {
    const CDlgupdown::Choosers choosers = signedInChoosers();
    // Vela3hRtu uses the serial port chooser; every other model uses the gateway search.
    const CDlgupdown::Choose& choose =
        session_.state.model == GatewayModel::Vela3hRtu ? choosers.serialPort : choosers.gateway;
    // A null parent falls back to the main window; an empty chooser gives false without asking.
    return choose && choose(session_, parent != nullptr ? parent : window_);
}

bool GatewayController::changeGateway() {
    // Uses the raw choosers rather than the wrapped ones, so it asks even when already signed in,
    // then signs in again with the gateway the choice found.
    const CDlgupdown::Choose& choose =
        session_.state.model == GatewayModel::Vela3hRtu ? choosers_.serialPort : choosers_.gateway;
    if (!choose || !choose(session_, window_))
        return false;
    session_.signIn(session_.gateway().found);
    Q_EMIT gatewayChanged(gatewayText());
    return true;
}

bool GatewayController::signIn() {
    const CDlgupdown::Choosers choosers = signedInChoosers();
    const CDlgupdown::Choose& choose =
        session_.state.model == GatewayModel::Vela3hRtu ? choosers.serialPort : choosers.gateway;
    return choose && choose(session_, window_);
}

bool GatewayController::runDialog(CDlgupdown& dialog) {
    dialog.setBackupFolder(backupFolder_);
    // flagsChanged is emitted on a failed prepare and again before and after exec, so listeners
    // re-read offered() around each step.
    if (!dialog.prepare(signedInChoosers())) {
        Q_EMIT flagsChanged();
        return false;
    }
    Q_EMIT flagsChanged();
    dialog.exec();
    Q_EMIT flagsChanged();
    // True only when the dialog produced an outcome; callers dereference outcome() only after a
    // true result.
    return dialog.outcome().has_value();
}

void GatewayController::download() {
    CDlgupdown dialog(session_, TransferDirection::Download, window_);
    // Readers are held for the whole dialog, including the gateway choice, and released whether or
    // not it ran.
    Q_EMIT holdProjectReaders(true);
    dialog.rememberChecksIn(&settings_);
    const bool ran = runDialog(dialog);
    Q_EMIT holdProjectReaders(false);
    // A result window opens only for a download that ended Done with a verified guarded outcome.
    // Its backup path is passed on, so a restore requested from that window restores this backup.
    if (ran && dialog.outcome()->end == TransferEnd::Done && dialog.guarded().verified)
        showVerifyResult(dialog.guarded().differences, QString::fromStdString(dialog.guarded().backupPath));
}

void GatewayController::upload() {
    // An upload replaces the project: unsaved changes are offered for saving first, and
    // Cancel leaves everything as it was.
    if (!session_.document.mayReplaceProject())
        return;
    CDlgupdown dialog(session_, TransferDirection::Upload, window_);
    // The worker rebuilds the product: nothing shows any of it meanwhile.
    connect(&dialog, &CDlgupdown::transferStarting, this, [this] { Q_EMIT holdProjectReaders(true); });
    // Nothing to choose once the gateway is known, even when the search has just signed in:
    // the dialog only shows the upload's progress. The same holds for Verify and Diagnose's upload.
    dialog.startWhenShown();
    // Unlike download, readers are held only from transferStarting, not during the gateway choice;
    // they are released after the dialog in every case.
    const bool ran = runDialog(dialog);
    Q_EMIT holdProjectReaders(false);
    if (!ran)
        return;
    OperationOutcome outcome = dialog.guarded();
    // The guarded outcome is copied and tagged as an Upload before applyOutcome decides what it
    // does to the document and state.
    outcome.operation = GatewayOperation::Upload;
    if (applyOutcome(outcome, session_.document, session_.state))
        Q_EMIT projectReplaced();
    // A completed upload resets the caption whether or not applyOutcome reported a replaced
    // project.
    if (outcome.done())
        Q_EMIT captionChanged(QString::fromUtf8(ProjectDocument::StartCaption));
    Q_EMIT flagsChanged();
}

void GatewayController::verify() {
    CDlgupdown dialog(session_, TransferDirection::Verify, window_);
    dialog.startWhenShown();
    // Verify shows its result only for a Done end and passes no backup path.
    if (runDialog(dialog) && dialog.outcome()->end == TransferEnd::Done)
        showVerifyResult(dialog.guarded().differences, {});
}

std::unique_ptr<CProductTarn> GatewayController::uploadForDiagnose() {
    // The upload fills a product of its own built for the current model, so the open project is
    // not touched.
    auto product = std::make_unique<CProductTarn>();
    product->build(session_.state.model);
    CDlgupdown dialog(session_, TransferDirection::Upload, window_);
    dialog.setUploadTarget(*product, GatewayOperation::DiagnoseUpload);
    dialog.startWhenShown();
    if (!runDialog(dialog))
        return nullptr;
    // Diagnose opens after every attempt, successful or not, and not when it was cancelled.
    const TransferEnd end = dialog.outcome()->end;
    if (end != TransferEnd::Done && end != TransferEnd::Failed)
        return nullptr;
    return product;
}

void GatewayController::showVerifyResult(const std::vector<ProductDifference>& differences,
                                         const QString& backup) {
    // The window deletes itself on close; verifyResult_ is a QPointer, so it reads null
    // afterwards.
    auto* window = new VerifyResultDialog(differences, !backup.isEmpty(), window_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &VerifyResultDialog::differenceActivated, this, &GatewayController::differenceActivated);
    connect(window, &VerifyResultDialog::restoreRequested, this, [this, backup] { restoreBackup(backup); });
    verifyResult_ = window;
    window->show();
}

void GatewayController::gatewayBackups() {
    GatewayBackupsDialog dialog(backupFolder_, window_);
    // The dialog lives on the stack and runs modally, so the captured reference is valid while
    // exec() runs. It is accepted only when the project actually opened.
    connect(&dialog, &GatewayBackupsDialog::openRequested, this, [this, &dialog](const QString& path) {
        if (projects_.openPath(path.toStdString()))
            dialog.accept();
    });
    connect(&dialog, &GatewayBackupsDialog::restoreRequested, this,
            [this](const QString& path) { restoreBackup(path); });
    // A restore is a download: offered where Download is.
    dialog.restoreButton()->setVisible(offered().restore);
    // As a QPointer, backupsWindow_ clears itself when the stack dialog is destroyed at return.
    backupsWindow_ = &dialog;
    dialog.exec();
}

void GatewayController::restoreBackup(const QString& path) {
    // Checked here as well because the verify result window's restore request also reaches this
    // method.
    if (path.isEmpty() || !offered().restore)
        return;
    // The backup is read into a product of its own: the open project stays as it is.
    AppState state = session_.state;
    CProductTarn backup;
    backup.build(session_.state.model);
    const LoadResult loaded = loadProject(backup, state, session_.prompt(), path.toStdString());
    if (!loaded.ok()) {
        // A failed load reports its message, if it has one, through the session's prompt and stops
        // before any dialog.
        if (!loaded.message.empty())
            session_.prompt().message(loaded.message);
        return;
    }
    CDlgupdown dialog(session_, TransferDirection::Download, window_);
    dialog.setRestore(backup, path);
    (void)runDialog(dialog);
}

} // namespace korvan::gui
