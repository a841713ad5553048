/*
 * Drives one gateway transfer from a dialog. The constructor maps the direction to an operation
 * and builds the widgets, and prepare() runs a chooser for the link and fills the link list.
 * accept() makes a link through the replaceable factory and hands it, with an OperationRequest, to
 * a TransferWorker created on first use. The worker's progress signal feeds the bar, and its
 * finished signal reaches transferFinished(), which records the outcome, enables the buttons again
 * and closes or keeps the dialog by how the transfer ended. setRestore() and setUploadTarget()
 * change the product and operation read by the next accept(); reject() during a run only asks the
 * worker to stop.
 */
#include "gateway/CDlgupdown.h"

#include "app/GatewayBackups.h"
#include "gateway/CDlgSetSrialPort.h"
#include "link/GatewayLink.h"
#include "model/GatewayModel.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// True only for Download, so Upload and Verify both skip the download's boxes, options and hints.
bool downloading(TransferDirection direction) {
    return direction == TransferDirection::Download;
}

constexpr auto backUpKey = "Download/BackUpFirst";
constexpr auto verifyKey = "Download/VerifyAfter";

// Verify breaks out of the switch to the last return, so any value that is neither Download nor
// Upload is titled "Verify".
QString titleOf(TransferDirection direction) {
    switch (direction) {
    case TransferDirection::Download:
        return QStringLiteral("Download");
    case TransferDirection::Upload:
        return QStringLiteral("Upload");
    case TransferDirection::Verify:
        break;
    }
    return QStringLiteral("Verify");
}

} // namespace

CDlgupdown::Choosers CDlgupdown::defaultChoosers() {
    Choosers choosers;
    // Runs the serial port dialog modally on the session's state; only an accepted dialog counts
    // as a chosen link.
    choosers.serialPort = [](Session& session, QWidget* parent) {
        CDlgSetSrialPort dialog(session.state, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    // The gateway search window hooks in here; until then the gateway is the one the session
    // was told about.
    choosers.gateway = [](Session& session, QWidget*) { return !session.state.gatewayIp.empty(); };
    return choosers;
}

// The default link factory: the link is made from the session's current gateway target each time
// accept() calls it.
std::unique_ptr<GatewayLink> CDlgupdown::makeLink(Session& session) {
    return korvan::makeLink(session.gateway());
}

// product_ starts as the session's own product; setRestore() or setUploadTarget() may point it
// elsewhere before OK.
CDlgupdown::CDlgupdown(Session& session, TransferDirection direction, QWidget* parent)
    : QDialog(parent), session_(session), direction_(direction), backupFolder_(defaultBackupFolder()),
      product_(&session.product), linkFactory_(&CDlgupdown::makeLink) {
    // Each direction maps to the operation of the same name; setRestore() and setUploadTarget()
    // may override it later.
    switch (direction) {
    case TransferDirection::Download:
        operation_ = GatewayOperation::Download;
        break;
    case TransferDirection::Upload:
        operation_ = GatewayOperation::Upload;
        break;
    case TransferDirection::Verify:
        operation_ = GatewayOperation::Verify;
        break;
    }
    build();
}

void CDlgupdown::setUploadTarget(CProductTarn& product, GatewayOperation operation) {
    product_ = &product;
    operation_ = operation;
}

void CDlgupdown::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The accept is queued so it runs after the show has finished. The flag is cleared first so a
    // second show does not start again, and a dialog whose transfer has already ended (outcome_
    // set) never starts on its own.
    if (startWhenShown_ && !running() && !outcome_) {
        startWhenShown_ = false;
        QMetaObject::invokeMethod(this, &CDlgupdown::accept, Qt::QueuedConnection);
    }
}

// The backups folder is derived by backupFolder() from the application's writable data location.
QString CDlgupdown::defaultBackupFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QString::fromStdString(backupFolder(data.toStdString()));
}

// Nothing is loaded or kept without settings or without the boxes (any direction but Download).
// Stored values default to ticked, and every toggle is written back at once, so the QSettings
// object must outlive the dialog.
void CDlgupdown::rememberChecksIn(QSettings* settings) {
    settings_ = settings;
    if (settings_ == nullptr || checks_.backUp == nullptr)
        return;
    checks_.backUp->setChecked(settings_->value(QLatin1String(backUpKey), true).toBool());
    checks_.verify->setChecked(settings_->value(QLatin1String(verifyKey), true).toBool());
    connect(checks_.backUp, &QCheckBox::toggled, this,
            [this](bool on) { settings_->setValue(QLatin1String(backUpKey), on); });
    connect(checks_.verify, &QCheckBox::toggled, this,
            [this](bool on) { settings_->setValue(QLatin1String(verifyKey), on); });
}

// A non-empty restoreSource_ is what switches hintText(), downloadOptions() and the success
// message to the restore; the boxes are only hidden, so downloadOptions() tests restoreSource_
// rather than the boxes.
void CDlgupdown::setRestore(CProductTarn& backup, const QString& path) {
    product_ = &backup;
    operation_ = GatewayOperation::Restore;
    restoreSource_ = path;
    setWindowTitle(QStringLiteral("Restore"));
    setAccessibleName(windowTitle());
    for (QCheckBox* box : {checks_.backUp, checks_.verify})
        if (box != nullptr)
            box->hide();
}

CDlgupdown::~CDlgupdown() {
    // Stops a transfer that still runs and waits for its current exchange, before any widget
    // it reports to is gone.
    delete worker_;
    worker_ = nullptr;
}

void CDlgupdown::build() {
    setObjectName(QStringLiteral("CDlgupdown"));
    const QString title = titleOf(direction_);
    setWindowTitle(title);
    setAccessibleName(title);

    linkList_ = new QComboBox(this);
    linkList_->setObjectName(QStringLiteral("linkList"));
    hint_ = new QLabel(QStringLiteral("Serial port:"), this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setBuddy(linkList_);
    linkList_->setAccessibleName(hint_->text());
    linkList_->setMinimumContentsLength(20);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setAccessibleName(QStringLiteral("Progress"));
    // A range of 0..1 at 0 shows an empty bar until showProgress() sets the real frame count.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("%v / %m"));
    // The count shows once the transfer has told how many frames it sends.
    progress_->setTextVisible(false);
    progress_->setMinimumWidth(320);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    ok_->setAccessibleName(QStringLiteral("OK"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    ok_->setDefault(true);
    // The buttons go through the overridden accept() and reject(), so a click during a run is
    // ignored or turned into a stop request.
    connect(ok_, &QPushButton::clicked, this, &CDlgupdown::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDlgupdown::reject);

    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(hint_);
    linkRow->addWidget(linkList_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(linkRow);
    layout->addWidget(progress_);
    // Only a download gets the two boxes; in the other directions checks_ stays null, which
    // rememberChecksIn() and downloadOptions() test.
    if (downloading(direction_)) {
        checks_.backUp = new QCheckBox(QStringLiteral("Back up the gateway's configuration first"), this);
        checks_.backUp->setObjectName(QStringLiteral("backUpBox"));
        checks_.verify = new QCheckBox(QStringLiteral("Verify after download"), this);
        checks_.verify->setObjectName(QStringLiteral("verifyBox"));
        for (QCheckBox* box : {checks_.backUp, checks_.verify}) {
            box->setAccessibleName(box->text());
            box->setChecked(true);
            layout->addWidget(box);
        }
    }
    layout->addWidget(buttons);
}

bool CDlgupdown::prepare(const Choosers& choosers) {
    AppState& state = session_.state;
    // The choosers open before this dialog is shown: over a window never shown they would
    // centre on its default place, the screen's corner, not over the main window.
    QWidget* const owner = parentWidget() != nullptr ? parentWidget() : this;
    // Vela-3H-RTU is chosen by serial port; a missing chooser counts as a cancel, and so does one
    // that answers false.
    if (state.model == GatewayModel::Vela3hRtu) {
        if (!choosers.serialPort || !choosers.serialPort(session_, owner))
            return false;
    } else {
        // The debug tools' flags are the action table's: a transfer leaves them as its mode
        // has them.
        state.linkKind = LinkKind::Ethernet;
        // The TCP models hide the link list and show the longer wrapped instruction from
        // hintText() in its place.
        linkList_->hide();
        hint_->setText(hintText());
        hint_->setMinimumWidth(360);
        hint_->setWordWrap(true);
        if (!choosers.gateway || !choosers.gateway(session_, owner))
            return false;
    }
    // The list always ends with one entry: "TCP/IP" on Ethernet, else the serial port name the
    // chooser left in the state.
    linkList_->clear();
    linkList_->addItem(state.linkKind == LinkKind::Ethernet ? QStringLiteral("TCP/IP")
                                                            : QString::fromStdString(state.serialPortName));
    linkList_->setCurrentIndex(0);
    return true;
}

QString CDlgupdown::hintText() const {
    // A restore's hint wins over the direction's and names only the backup's file name, without
    // its folder.
    if (!restoreSource_.isEmpty())
        return QStringLiteral("Click \"OK\" to download the backup %1 into the gateway.")
            .arg(QFileInfo(restoreSource_).fileName());
    switch (direction_) {
    case TransferDirection::Download:
        return QStringLiteral("Click \"Download\" to download the configuration.");
    case TransferDirection::Upload:
        return QStringLiteral("Click \"Upload\" to upload the configuration.");
    case TransferDirection::Verify:
        break;
    }
    return QStringLiteral("Click \"OK\" to compare the gateway's configuration with the project.");
}

void CDlgupdown::setButtonsEnabled(bool enabled) {
    // Cancel is disabled as well during a run, so only closing the window reaches reject() and its
    // stop request.
    ok_->setEnabled(enabled);
    cancel_->setEnabled(enabled);
}

void CDlgupdown::accept() {
    // A running transfer or a factory that yields no link leaves the dialog as it is, with no
    // message.
    if (running())
        return;
    std::unique_ptr<GatewayLink> link = linkFactory_(session_);
    if (!link)
        return;
    // The worker is made once, owned by the dialog, and reused by every later attempt.
    if (worker_ == nullptr) {
        worker_ = new TransferWorker(session_.prompt(), this);
        connect(worker_, &TransferWorker::progress, this, &CDlgupdown::showProgress);
        connect(worker_, &TransferWorker::finished, this, &CDlgupdown::transferFinished);
    }
    setButtonsEnabled(false);
    closeRequested_ = false;
    // The last outcome is cleared so outcome() and showEvent() see a transfer in progress, not the
    // previous result.
    outcome_.reset();
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    const bool ethernet = link->isEthernet();
    // Only an Upload or Verify over Ethernet to a TCP model sets the upload hint here; the
    // download's hint changes in showProgress().
    if (!downloading(direction_) && ethernet && isTcpModel(session_.state.model))
        hint_->setText(QStringLiteral("Configuration information uploading ..."));
    Q_EMIT transferStarting();
    guarded_ = {};
    OperationRequest request;
    request.operation = operation_;
    request.product = product_;
    request.download = downloadOptions();
    // Only a plain Upload is announced; Verify, Restore and an upload target with another
    // operation are not.
    request.announceUpload = operation_ == GatewayOperation::Upload;
    session_.activity.operationStarted(operation_);
    // The link's ownership moves to the worker for the length of the transfer.
    worker_->start(std::move(link), std::move(request));
}

GuardedDownloadOptions CDlgupdown::downloadOptions() const {
    GuardedDownloadOptions options;
    // Default options (no backup, no verify) when there are no boxes or when a restore runs.
    if (checks_.backUp == nullptr || !restoreSource_.isEmpty())
        return options;
    options.backUp = checks_.backUp->isChecked();
    options.verify = checks_.verify->isChecked();
    options.backupFolder = backupFolder_.toStdString();
    options.gatewayKey = session_.gateway().backupKey();
    return options;
}

void CDlgupdown::reject() {
    if (running()) {
        // The window closes once the worker has stopped between two exchanges.
        closeRequested_ = true;
        worker_->requestStop();
        return;
    }
    QDialog::reject();
}

void CDlgupdown::showProgress(int done, int total) {
    // The hint changes once the DHCP question is behind the download and frames go out.
    if (downloading(direction_) && session_.state.linkKind == LinkKind::Ethernet &&
        isTcpModel(session_.state.model))
        hint_->setText(QStringLiteral("Configuration information downloading ..."));
    // The total is floored at 1 and the value clamped to it: done 5 of total 0 gives range 0..1 at
    // 1, and done 12 of total 10 gives 10 of 10.
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(std::min(done, std::max(total, 1)));
    progress_->setTextVisible(true);
}

void CDlgupdown::transferFinished() {
    // The worker's outcome is copied before anything reacts, so guarded() and outcome() are
    // current when transferEnded() is emitted.
    guarded_ = worker_->outcome();
    outcome_ = guarded_.end;
    session_.activity.operationEnded();
    setButtonsEnabled(true);
    // A finished Upload marks the session's project dirty, since the product was rebuilt from the
    // gateway.
    if (outcome_->end == TransferEnd::Done && operation_ == GatewayOperation::Upload)
        session_.state.projectDirty = true;
    if (outcome_->end == TransferEnd::Done && !restoreSource_.isEmpty())
        session_.prompt().message("The gateway's configuration was restored from " +
                                  restoreSource_.toStdString() + ".");
    Q_EMIT transferEnded();
    // Done closes as accepted; Failed, Cancelled and Stopped close as rejected; Refused closes
    // only if the window was closed during the run.
    switch (outcome_->end) {
    case TransferEnd::Done:
        QDialog::accept();
        return;
    case TransferEnd::Refused:
        // Overlapping memory or the DHCP question: the dialog stays for another try.
        if (closeRequested_)
            QDialog::reject();
        return;
    case TransferEnd::Failed:
    case TransferEnd::Cancelled:
    case TransferEnd::Stopped:
        QDialog::reject();
        return;
    }
}

} // namespace korvan::gui
