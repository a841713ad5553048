/*
 * Writes the commissioning report of the open project. writeCommissioningReportFile() collects
 * ReportSources from the session (product, project file bytes, the gateway's address, MAC and
 * firmware) and from optional ReportFacts, assembles the report, and writes it as PDF or as HTML
 * replaced atomically, answering the writer's problem text. CommissioningReportRun reads the
 * gateway first on an ExchangeWorker. start() either writes at once from the project alone or
 * opens a progress dialog, records a Verify activity and runs readCommissioningFacts() off the
 * user-interface thread, whose returned callback writes the report unless the reading was stopped.
 * The worker's idle signal ends the activity, removes the progress dialog and reports a stop when
 * nothing was written.
 */
#include "gateway/CommissioningReportFile.h"

#include "app/CommissioningReportAssembly.h"
#include "export/ReportHtml.h"
#include "help/ProgramVersion.h"
#include "model/GatewayModel.h"
#include "os/Clock.h"
#include "os/FileSystem.h"
#include "gateway/ExchangeWorker.h"
#include "link/GatewayLink.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"
#include "shell/Session.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QTextDocument>

namespace korvan::gui {
namespace {

// A project file larger than this is no project of a gateway.
constexpr std::size_t MostProjectBytes = 64u << 20;

// A4 portrait with 14 mm margins at 300 dpi; the same HTML as the page form is laid out by
// QTextDocument and printed into the writer.
QString writePdf(const CommissioningReport& report, const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(QString::fromStdString(report.title));
    writer.setCreator(QStringLiteral("Korvan"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(14, 14, 14, 14), QPageLayout::Millimeter));
    writer.setResolution(300);
    QTextDocument document;
    document.setHtml(QString::fromStdString(commissioningReportHtml(report)));
    document.print(&writer);
    return {};
}

} // namespace

// The short form reports only the loop check, with no gateway readings and no trace.
QString writeCommissioningReportFile(Session& session, const std::vector<LoopCheckRow>* loopCheck,
                                     const QString& path) {
    ReportFacts facts;
    facts.loopCheck = loopCheck;
    return writeCommissioningReportFile(session, facts, path);
}

QString writeCommissioningReportFile(Session& session, const ReportFacts& facts, const QString& path) {
    ReportSources sources;
    sources.product = &session.product;
    sources.projectPath = session.document.currentPath();
    // The project file is read only when the document has a path, and at most MostProjectBytes of
    // it.
    if (!sources.projectPath.empty())
        sources.projectBytes = os::readWholeFile(sources.projectPath, MostProjectBytes).bytes;
    const GatewayTarget target = session.gateway();
    // The address is the IP address for the TCP models and the serial port name otherwise.
    sources.gateway.address =
        isTcpModel(session.state.model) ? session.state.gatewayIp : session.state.serialPortName;
    if (target.found) {
        sources.gateway.mac = target.found->macAddress;
        sources.gateway.firmware = target.found->firmwareVersion;
    }
    if (facts.readings != nullptr) {
        sources.gateway.holds = facts.readings->gateway.holds;
        sources.gateway.differences = facts.readings->gateway.differences;
        sources.gateway.problem = facts.readings->gateway.problem;
        sources.diagnosis = facts.readings->diagnosis;
    }
    LoopCheckOutcome outcome;
    // An empty loop check counts as none. The rows are copied into a local outcome that sources
    // points into, so it must live until the report is assembled.
    if (facts.loopCheck != nullptr && !facts.loopCheck->empty()) {
        outcome.rows = *facts.loopCheck;
        sources.loopCheck = &outcome;
    }
    sources.trace = facts.trace;
    sources.korvanVersion = korvanVersion;
    sources.date = os::localDateTimeText();
    const CommissioningReport report = assembleCommissioningReport(sources);
    // The suffix is matched without case: "report.PDF" becomes a PDF, while "report.html" or a
    // name with no suffix becomes HTML.
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return writePdf(report, path);
    return QString::fromStdString(
        os::replaceFileAtomically(path.toStdString(), commissioningReportHtml(report)));
}

CommissioningReportRun::CommissioningReportRun(Session& session, QWidget* window)
    : QObject(window), session_(session), window_(window) {
    worker_ = new ExchangeWorker(session_.prompt(), this);
    // Idle also follows a successful write; written_ is then set, so finished() is emitted once
    // per run.
    connect(worker_, &ExchangeWorker::idle, this, [this] {
        session_.activity.operationEnded();
        delete progress_;
        Q_EMIT activityChanged();
        if (!written_)
            Q_EMIT finished(path_, QStringLiteral("the report was stopped before the gateway was read"));
    });
}

CommissioningReportRun::~CommissioningReportRun() {
    // Busy is read before the worker is deleted, so that a Verify activity begun in start() and
    // still open is ended here.
    const bool wasRunning = worker_->busy();
    delete worker_;
    if (wasRunning)
        session_.activity.operationEnded();
    delete progress_;
}

bool CommissioningReportRun::running() const {
    return worker_->busy();
}

bool CommissioningReportRun::start(const QString& path, std::vector<LoopCheckRow> loopCheck,
                                   std::optional<TraceSummary> trace) {
    // Refused while this report reads or while any other gateway operation holds the session.
    if (worker_->busy() || session_.activity.running())
        return false;
    path_ = path;
    written_ = false;
    loopCheck_ = std::move(loopCheck);
    trace_ = trace;
    // Without a gateway the report states the project alone.
    if ((signIn_ && !signIn_(window_)) || !session_.gateway().signedIn()) {
        write(nullptr);
        return true;
    }
    worker_->setLink(makeLink(session_.gateway()));
    auto* progress = new QProgressDialog(QStringLiteral("Reading the gateway for the report…"),
                                         QStringLiteral("Cancel"), 0, 0, window_);
    progress->setWindowTitle(QStringLiteral("Commissioning Report"));
    progress->setAccessibleName(QStringLiteral("Reading the gateway for the report"));
    // Shown at once and never closed or reset by itself; only the idle handler or the destructor
    // removes it.
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setWindowModality(Qt::WindowModal);
    connect(progress, &QProgressDialog::canceled, worker_, &ExchangeWorker::cancel);
    progress_ = progress;
    progress->open();
    session_.activity.operationStarted(GatewayOperation::Verify);
    Q_EMIT activityChanged();
    CProductTarn* product = &session_.product;
    const bool started = worker_->run([this, product](GatewayLink& link, Prompt& prompt,
                                                      const OperationContext& context) -> ExchangeWorker::Result {
        // The readings go into a shared pointer so the callback run later on the user-interface
        // thread still holds them.
        auto readings = std::make_shared<CommissioningReadings>(readCommissioningFacts(link, prompt, *product, context));
        return [this, readings] {
            // A stopped reading writes nothing; the idle handler then reports the stop.
            if (!readings->stopped)
                write(readings.get());
        };
    });
    // The worker refused the job: the activity, the progress dialog and the activity signal are
    // undone before answering false.
    if (!started) {
        session_.activity.operationEnded();
        delete progress_;
        Q_EMIT activityChanged();
        return false;
    }
    return true;
}

void CommissioningReportRun::write(const CommissioningReadings* readings) {
    ReportFacts facts;
    facts.loopCheck = &loopCheck_;
    facts.readings = readings;
    facts.trace = trace_;
    const QString problem = writeCommissioningReportFile(session_, facts, path_);
    // written_ is set before finished() is emitted, so the idle handler that follows does not
    // report a stop.
    written_ = true;
    Q_EMIT finished(path_, problem);
}

} // namespace korvan::gui
