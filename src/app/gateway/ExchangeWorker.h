#pragma once

#include "base/OperationContext.h"
#include "gateway/WorkerPrompt.h"
#include "support/JobWorker.h"

#include <functional>
#include <memory>

namespace korvan {
class GatewayLink;
class Prompt;
} // namespace korvan

namespace korvan::gui {

// Runs the exchanges of a live window (Diagnose, the memory display, the command data window,
// the serial debug assistant) one at a time over the link it owns (see JobWorker).
//
// The core's messages and questions reach the window's prompt on the user-interface thread, in
// the job's order, while the job waits. cancel() also drops what the job still has to say: its
// messages, and its questions (answered Cancel). Destroying the worker cancels, waits for the
// exchange in flight (the link's own time-out bounds it) and closes the link: no thread and no
// open port remain.
class ExchangeWorker : public JobWorker {
    Q_OBJECT
public:
    using Job = std::function<Result(GatewayLink&, Prompt&, const OperationContext&)>;

    ExchangeWorker(Prompt& prompt, QObject* parent = nullptr);
    ~ExchangeWorker() override;

    // The link the jobs use, closed and replaced only while nothing runs.
    void setLink(std::unique_ptr<GatewayLink> link);
    [[nodiscard]] bool hasLink() const { return link_ != nullptr; }
    [[nodiscard]] bool canRun() const override { return hasLink(); }

    // Starts `job`; false (and nothing happens) while another runs or without a link.
    bool run(Job job);
    // Closes the link now, or when the job in flight has ended.
    void closeLink();

private:
    void cancelling() override;
    void ended() override;

    Prompt& prompt_;
    std::unique_ptr<GatewayLink> link_;
    std::shared_ptr<WorkerPrompt> current_;
    bool closeWhenIdle_ = false;
};

} // namespace korvan::gui
