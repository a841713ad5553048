/*
 * Owns one gateway link and runs one job at a time on a JobWorker thread, giving each job the
 * link, a new WorkerPrompt and a context built from the thread's stop token. A close asked for
 * while a job runs waits until ended().
 */
#include "gateway/ExchangeWorker.h"

#include "link/GatewayLink.h"

namespace korvan::gui {

ExchangeWorker::ExchangeWorker(Prompt& prompt, QObject* parent) : JobWorker(parent), prompt_(prompt) {}

ExchangeWorker::~ExchangeWorker() {
    stopAndJoin();
    if (link_)
        link_->close();
}

void ExchangeWorker::setLink(std::unique_ptr<GatewayLink> link) {
    if (busy())
        return;
    if (link_)
        link_->close();
    link_ = std::move(link);
    closeWhenIdle_ = false;
}

bool ExchangeWorker::run(Job job) {
    if (busy() || !link_ || !job)
        return false;
    current_ = std::make_shared<WorkerPrompt>(prompt_, this);
    // The captured shared_ptr keeps the prompt alive on the thread even after ended() resets
    // current_.
    startThread([job = std::move(job), prompt = current_, link = link_.get()](std::stop_token stop) {
        const OperationContext context(std::move(stop));
        return job(*link, *prompt, context);
    });
    return true;
}

void ExchangeWorker::cancelling() {
    if (current_)
        current_->abandon();
}

void ExchangeWorker::closeLink() {
    if (busy()) {
        closeWhenIdle_ = true;
        return;
    }
    if (link_)
        link_->close();
}

void ExchangeWorker::ended() {
    current_.reset();
    if (closeWhenIdle_ && link_) {
        link_->close();
        closeWhenIdle_ = false;
    }
}

} // namespace korvan::gui
