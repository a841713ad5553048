#include "gateway/CommissioningReportFile.h"

#include "app/CommissioningReportAssembly.h"
#include "export/ReportHtml.h"
#include "help/ProgramVersion.h"
#include "model/GatewayModel.h"
#include "os/Clock.h"
#include "os/FileSystem.h"
#include "shell/Session.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace korvan::gui {
namespace {

// A project file larger than this is no project of a gateway.
constexpr std::size_t MostProjectBytes = 64u << 20;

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

QString writeCommissioningReportFile(Session& session, const std::vector<LoopCheckRow>* loopCheck,
                                     const QString& path) {
    ReportSources sources;
    sources.product = &session.product;
    sources.projectPath = session.document.currentPath();
    if (!sources.projectPath.empty())
        sources.projectBytes = os::readWholeFile(sources.projectPath, MostProjectBytes).bytes;
    sources.gateway.address =
        isTcpModel(session.state.model) ? session.state.gatewayIp : session.state.serialPortName;
    LoopCheckOutcome outcome;
    if (loopCheck != nullptr && !loopCheck->empty()) {
        outcome.rows = *loopCheck;
        sources.loopCheck = &outcome;
    }
    sources.korvanVersion = korvanVersion;
    sources.date = os::localDateTimeText();
    const CommissioningReport report = assembleCommissioningReport(sources);
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return writePdf(report, path);
    return QString::fromStdString(
        os::replaceFileAtomically(path.toStdString(), commissioningReportHtml(report)));
}

} // namespace korvan::gui
