#pragma once

#include "app/CommissioningReportAssembly.h"
#include "app/LoopCheck.h"
#include "session/CommissioningReadings.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>


class QWidget;

namespace korvan::gui {

class ExchangeWorker;
class Session;

// What a report states besides the project: the gateway's readings (whether it holds the
// project, the Diagnose counters), the last loop check's rows and the Link Trace's summary.
// Each may be missing: that part was not done.
struct ReportFacts {
    const std::vector<LoopCheckRow>* loopCheck = nullptr;
    const CommissioningReadings* readings = nullptr;
    std::optional<TraceSummary> trace;
};

// File / "Commissioning Report…": the report of the open project, from what this run of the
// program knows (the gateway it reached, the last loop check), written as an HTML page or, for
// a name ending in .pdf, as A4 pages through Qt's PDF writer. Answers an empty text, else why
// it could not be written.
[[nodiscard]] QString writeCommissioningReportFile(Session& session,
                                                   const std::vector<LoopCheckRow>* loopCheck,
                                                   const QString& path);
[[nodiscard]] QString writeCommissioningReportFile(Session& session, const ReportFacts& facts,
                                                   const QString& path);

// The report with the gateway read first: signed in to (the search window only when the
// session is not signed in yet), then verified against the project and its channels' Diagnose
// counters read, off the user-interface thread behind a window-modal progress dialog that
// keeps the project from being edited meanwhile. Without a gateway (the sign-in declined) the
// report is written from the project alone. finished() tells the end.
class CommissioningReportRun : public QObject {
    Q_OBJECT
public:
    using SignIn = std::function<bool(QWidget* parent)>;

    CommissioningReportRun(Session& session, QWidget* window);
    ~CommissioningReportRun() override;

    void setSignIn(SignIn signIn) { signIn_ = std::move(signIn); }

    // Starts the report to `path`; false (nothing happens) while one is being made or
    // another gateway operation runs.
    bool start(const QString& path, std::vector<LoopCheckRow> loopCheck, std::optional<TraceSummary> trace);
    [[nodiscard]] bool running() const;
    [[nodiscard]] QProgressDialog* progressDialog() const { return progress_; }

Q_SIGNALS:
    // The session's running operation changed.
    void activityChanged();
    // The report was written (`problem` empty), or why not.
    void finished(const QString& path, const QString& problem);

private:
    void write(const CommissioningReadings* readings);

    Session& session_;
    QWidget* window_;
    SignIn signIn_;
    ExchangeWorker* worker_ = nullptr;
    QPointer<QProgressDialog> progress_;
    QString path_;
    bool written_ = false;
    std::vector<LoopCheckRow> loopCheck_;
    std::optional<TraceSummary> trace_;
};

} // namespace korvan::gui
