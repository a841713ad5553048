#include "gateway/TransferWorker.h"

#include "link/GatewayLink.h"
#include "support/Courier.h"

namespace korvan::gui {

TransferWorker::TransferWorker(CProductTarn& product, Prompt& prompt, QObject* parent)
    : QObject(parent), product_(product), courier_(Courier::of(this)), prompt_(prompt, this) {}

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

void TransferWorker::start(TransferDirection direction, std::unique_ptr<GatewayLink> link,
                           const AppState& state) {
    begin(direction, std::move(link), state, {});
}

void TransferWorker::startDownload(std::unique_ptr<GatewayLink> link, const AppState& state,
                                   GuardedDownloadOptions options) {
    begin(TransferDirection::Download, std::move(link), state, std::move(options));
}

void TransferWorker::begin(TransferDirection direction, std::unique_ptr<GatewayLink> link,
                           const AppState& state, GuardedDownloadOptions options) {
    if (thread_.joinable() || !link)
        return;
    direction_ = direction;
    link_ = std::move(link);
    state_ = state;
    options_ = std::move(options);
    outcome_ = {};
    guarded_ = {};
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
    GuardedDownloadOutcome guarded;
    TransferOutcome outcome;
    switch (direction_) {
    case TransferDirection::Download:
        if (options_.backUp || options_.verify) {
            guarded = runGuardedDownload(product_, *link_, prompt_, options_, context);
            outcome = guarded.download;
        } else {
            outcome = runDownload(product_, *link_, prompt_, context);
        }
        break;
    case TransferDirection::Upload:
        outcome = runUpload(product_, state_, *link_, prompt_, context);
        break;
    case TransferDirection::Verify: {
        VerifyOutcome verify = verifyGateway(product_, *link_, prompt_, context);
        outcome = verify.upload;
        guarded.verified = verify.uploaded();
        guarded.verifyUpload = verify.upload;
        guarded.differences = std::move(verify.differences);
        break;
    }
    }
    link_->close();
    // The end is told after the last progress report, on the user-interface thread, where the
    // thread is joined: it has nothing left to do but return.
    courier_->post([this, outcome, guarded] {
        if (thread_.joinable())
            thread_.join();
        outcome_ = outcome;
        guarded_ = guarded;
        Q_EMIT finished();
    });
}

} // namespace korvan::gui
