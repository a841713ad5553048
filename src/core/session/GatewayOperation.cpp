/*
 * Dispatches every gateway operation from one entry point, runOperation, which checks the request,
 * runs the matching routine and then closes the link. Download and Restore share
 * runGuardedDownload, and Upload and DiagnoseUpload share uploadInto. Verify, LoopCheck and Scan
 * each take their own path, and the scan's path first runs its refusal checks. Each path fills an
 * OperationOutcome, which runOperation stamps with the requested operation afterwards.
 * applyOutcome then decides what the ended operation means for the open project.
 */
#include "session/GatewayOperation.h"

#include "app/AppState.h"
#include "app/GatewayVerify.h"
#include "app/ProjectDocument.h"
#include "base/Prompt.h"
#include "link/GatewayLink.h"
#include "link/LinkMessages.h"

namespace korvan {

// DiagnoseUpload breaks out to the trailing return, so it is named "Diagnose", as is any value
// outside the listed cases.
std::string_view operationName(GatewayOperation operation) {
    switch (operation) {
    case GatewayOperation::Download:
        return "Download";
    case GatewayOperation::Upload:
        return "Upload";
    case GatewayOperation::Verify:
        return "Verify";
    case GatewayOperation::Restore:
        return "Restore";
    case GatewayOperation::Scan:
        return "Scan";
    case GatewayOperation::DiagnoseUpload:
        break;
    case GatewayOperation::LoopCheck:
        return "Loop Check";
    }
    return "Diagnose";
}

namespace {

// Copies the guarded download's result field by field. end takes the download's own transfer end,
// and the verify fields carry the verify run after it, if one ran. Restore arrives here too, with
// the backup's product as the request's product.
OperationOutcome download(GatewayLink& link, Prompt& prompt, const OperationRequest& request,
                          const OperationContext& context) {
    OperationOutcome outcome;
    GuardedDownloadOutcome guarded = runGuardedDownload(*request.product, link, prompt, request.download, context, request.backedUp);
    outcome.end = guarded.download;
    outcome.backupFailed = guarded.backupFailed;
    outcome.backupPath = std::move(guarded.backupPath);
    outcome.verified = guarded.verified;
    outcome.verifyRan = guarded.verifyRan;
    outcome.verifyRead = guarded.verifyUpload;
    outcome.differences = std::move(guarded.differences);
    return outcome;
}

OperationOutcome scan(GatewayLink& link, Prompt& prompt, const ScanRequest& request,
                      const OperationContext& context) {
    OperationOutcome outcome;
    ScanOutcome& scanned = outcome.scan;
    scanned.throughConfiguration = request.throughConfiguration;
    // The refusals are checked in order and only the first is kept. A pass-through scan over
    // Ethernet or on any model other than the Vela-3H-RTU comes first, then a configuration scan
    // without consent, then an empty channel list.
    if (!request.throughConfiguration && (link.isEthernet() || request.model != GatewayModel::Vela3hRtu))
        scanned.refusal = "only the Vela-3H-RTU's serial line has the pass-through: the other links scan "
                          "through a scan configuration";
    else if (request.throughConfiguration && !request.interruptConsent)
        scanned.refusal = "a scan through a scan configuration stops the gateway's data for the PLC, and "
                          "that was not agreed to";
    else if (request.options.channels.empty())
        scanned.refusal = "no channel was chosen";
    // A refused scan sends nothing and ends as Refused, which neither done() nor attempted()
    // counts.
    if (!scanned.refusal.empty()) {
        outcome.end.end = TransferEnd::Refused;
        return outcome;
    }
    if (request.throughConfiguration) {
        ConfigurationScanOutcome done = scanThroughConfiguration(request.model, link, prompt, request.options,
                                                                 request.backup, request.names, context);
        outcome.backupFailed = done.backupFailed;
        outcome.backupPath = std::move(done.backupPath);
        scanned.restored = done.restored;
        scanned.restoreVerified = done.restoreVerified;
        // Only a restore that ran can have failed: when the scan ended before anything was
        // downloaded, the gateway was not changed.
        scanned.restoreFailed = !done.restoreProblem.empty();
        scanned.restoreProblem = std::move(done.restoreProblem);
        scanned.result = std::move(done.result);
    } else {
        scanned.result = scanOverPassThrough(link, request.options, request.names, context);
    }
    // Stopped takes precedence over a failure text; only a result with neither ends as Done.
    if (scanned.result.stopped)
        outcome.end.end = TransferEnd::Stopped;
    else if (!scanned.result.failure.empty())
        outcome.end.end = TransferEnd::Failed;
    else
        outcome.end.end = TransferEnd::Done;
    return outcome;
}

} // namespace

OperationOutcome runOperation(GatewayLink& link, Prompt& prompt, const OperationRequest& request,
                              const OperationContext& context) {
    // When a needed product is missing, this default outcome (operation Download, default end) is
    // returned at once, and the link.close() below is not reached on that path.
    OperationOutcome outcome;
    // A loop check given its plan reads nothing of a product; a scan reads the devices, not a
    // configuration, and takes none.
    const bool needsProduct =
        request.operation != GatewayOperation::Scan &&
        !(request.operation == GatewayOperation::LoopCheck && request.loopCheck.plan != nullptr);
    if (request.product == nullptr && needsProduct)
        return outcome;
    switch (request.operation) {
    case GatewayOperation::Download:
    case GatewayOperation::Restore:
        outcome = download(link, prompt, request, context);
        break;
    case GatewayOperation::Upload:
    case GatewayOperation::DiagnoseUpload:
        // An upload that ends early can still have written into the product. The success message
        // is shown only for a Done end when the request asks for it.
        outcome.end = uploadInto(*request.product, link, prompt, context);
        if (outcome.done() && request.announceUpload)
            prompt.message(link_text::uploadSucceeded);
        break;
    case GatewayOperation::Verify: {
        VerifyOutcome verify = verifyGateway(*request.product, link, prompt, context);
        outcome.end = verify.upload;
        // verified only means the gateway's configuration could be read; differences may be
        // non-empty while it is true.
        outcome.verified = verify.uploaded();
        outcome.verifyRan = true;
        outcome.verifyRead = verify.upload;
        outcome.differences = std::move(verify.differences);
        break;
    }
    case GatewayOperation::LoopCheck:
        outcome = runLoopCheckOperation(link, prompt, request, context);
        break;
    case GatewayOperation::Scan:
        outcome = scan(link, prompt, request.scan, context);
        break;
    }
    // This is set after the switch because the download, loop-check and scan paths replace the
    // whole outcome.
    outcome.operation = request.operation;
    link.close();
    return outcome;
}

// Only an Upload touches the project. Restore and DiagnoseUpload return false even though they
// filled a product of their own.
bool applyOutcome(const OperationOutcome& outcome, ProjectDocument& document, AppState& state) {
    if (outcome.operation != GatewayOperation::Upload)
        return false;
    if (outcome.done()) {
        state.projectDirty = true;
        // The project now holds the gateway's configuration, not the file's: a save asks for
        // a name instead of writing over the file that was open.
        document.uploadReplacedProject();
    }
    // A Failed or Stopped upload still returns true through productChanged, but only a Done one
    // marks the project dirty and detaches it from its file.
    return outcome.productChanged();
}

} // namespace korvan
