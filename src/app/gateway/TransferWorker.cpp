#include "gateway/TransferWorker.h"

#include "link/GatewayLink.h"
#include "support/Courier.h"

namespace korvan::gui {

TransferWorker::TransferWorker(Prompt& prompt, QObject* parent)
    : QObject(parent), courier_(Courier::of(this)), prompt_(prompt, this) {}

TransferWorker::~TransferWorker() {
    // Nobody is left to answer: the worker's questions get Cancel, its messages are dropped.
    prompt_.abandon();
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    if (link_)
        link_->close();
}

void TransferWorker::start(std::unique_ptr<GatewayLink> link, OperationRequest request) {
    if (thread_.joinable() || !link)
        return;
    link_ = std::move(link);
    request_ = std::move(request);
    outcome_ = {};
    done_ = 0;
    total_ = 0;
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void TransferWorker::requestStop() {
    if (thread_.joinable())
        thread_.request_stop();
}

void TransferWorker::tellProgress(int done, int total) {
    done_ = done;
    total_ = total;
    if (progressPosted_.exchange(true))
        return;
    courier_->post([this] {
        progressPosted_ = false;
        Q_EMIT progress(done_, total_);
    });
}

void TransferWorker::run(std::stop_token stop) {
    const OperationContext context(std::move(stop),
                                   [this](int done, int total) { tellProgress(done, total); });
    auto outcome = std::make_shared<OperationOutcome>(runOperation(*link_, prompt_, request_, context));
    // The end is told after the last progress report, on the user-interface thread, where the
    // thread is joined: it has nothing left to do but return.
    courier_->post([this, outcome] {
        if (thread_.joinable())
            thread_.join();
        outcome_ = std::move(*outcome);
        Q_EMIT finished();
    });
}

} // namespace korvan::gui
