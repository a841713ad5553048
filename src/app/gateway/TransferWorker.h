#pragma once

#include "gateway/WorkerPrompt.h"
#include "session/GatewayOperation.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

namespace korvan {
class GatewayLink;
class Prompt;
} // namespace korvan

namespace korvan::gui {

class Courier;

// Verify reads the gateway's configuration into a product of its own and compares it with
// the project, which it only reads.
enum class TransferDirection { Download, Upload, Verify };

// Runs one gateway operation of the core (runOperation) on a thread of its own, so that the
// window keeps repainting for the whole of it. The worker object lives on the user-interface
// thread and tells its progress (frames done of frames to send) and its end there by
// signals; the core's messages and questions reach the window's prompt on the
// user-interface thread while the worker waits (WorkerPrompt).
//
// While it runs, the operation reads the request's product (a download, a verify) or
// rebuilds it (an upload): the caller shows nothing that reads it meanwhile. Destroying the
// worker while it runs stops it between two exchanges and waits for the current one to end;
// its questions are then answered Cancel without asking. No thread and no open port remain.
class TransferWorker : public QObject {
    Q_OBJECT
public:
    explicit TransferWorker(Prompt& prompt, QObject* parent = nullptr);
    ~TransferWorker() override;

    // Starts the operation over `link`; nothing when one runs already.
    void start(std::unique_ptr<GatewayLink> link, OperationRequest request);
    // Asks the worker to stop at the next point between two exchanges.
    void requestStop();

    [[nodiscard]] bool running() const { return thread_.joinable(); }
    // How the last operation ended (once finished() was told).
    [[nodiscard]] const OperationOutcome& outcome() const { return outcome_; }

Q_SIGNALS:
    void progress(int done, int total);
    // The thread has ended; outcome() holds how.
    void finished();

private:
    void run(std::stop_token stop);
    void tellProgress(int done, int total);

    // Hands progress and the end to the user-interface thread.
    Courier* courier_;
    WorkerPrompt prompt_;
    std::unique_ptr<GatewayLink> link_;
    OperationRequest request_;
    OperationOutcome outcome_;
    // The latest progress; at most one report is on its way to the user-interface thread.
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
    std::atomic<bool> progressPosted_{false};
    std::jthread thread_;
};

} // namespace korvan::gui
