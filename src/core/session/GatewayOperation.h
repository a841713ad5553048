#pragma once

#include "app/GuardedDownload.h"
#include "app/TransferRun.h"
#include "base/OperationContext.h"
#include "session/LoopCheckOperation.h"

#include <functional>
#include <string>
#include <vector>

namespace korvan {

class CProductTarn;
class GatewayLink;
class ProjectDocument;
class Prompt;
struct AppState;

// Every operation that reads or writes a gateway's configuration.
enum class GatewayOperation {
    Download,       // the project into the gateway, with a backup first and a verify after as asked
    Upload,         // the gateway's configuration into the project, which it replaces
    Verify,         // the gateway's configuration read and compared with the project
    Restore,        // a backup file's configuration into the gateway; the project is not touched
    DiagnoseUpload, // the gateway's configuration into Diagnose's own product
    LoopCheck,      // each polled value the PLC reads beside its device's; nothing is written
};

[[nodiscard]] std::string_view operationName(GatewayOperation operation);
// Whether the operation writes the gateway (and so is off where a download is off).
[[nodiscard]] constexpr bool writesGateway(GatewayOperation operation) {
    return operation == GatewayOperation::Download || operation == GatewayOperation::Restore;
}

struct OperationRequest {
    GatewayOperation operation = GatewayOperation::Download;
    // What is downloaded or compared; what an upload fills. For a restore, the backup's product.
    CProductTarn* product = nullptr;
    // A download's backup and verify (a restore takes neither unless asked).
    GuardedDownloadOptions download;
    // Told the backup's path as soon as it is written.
    BackupNotice backedUp;
    // The upload's "Upload successfully" after a success.
    bool announceUpload = true;
    // A loop check's options, Modbus line and plan (it needs no product when given a plan).
    LoopCheckRequest loopCheck;
};

struct OperationOutcome {
    GatewayOperation operation = GatewayOperation::Download;
    // The operation's own end: a download's (or its backup's when that failed), an upload's,
    // or a verify's read.
    TransferOutcome end;
    bool backupFailed = false;
    std::string backupPath;
    // A verify, or a download's verify: whether the gateway could be read, and what differs.
    bool verified = false;
    bool verifyRan = false;
    TransferOutcome verifyRead;
    std::vector<ProductDifference> differences;
    // A loop check's rows.
    LoopCheckOutcome loopCheck;

    [[nodiscard]] bool done() const { return end.end == TransferEnd::Done; }
    // The operation sent something or read something (not refused, not cancelled).
    [[nodiscard]] bool attempted() const {
        return end.end == TransferEnd::Done || end.end == TransferEnd::Failed;
    }
    // An upload that got as far as the channels changed the product, even when it failed.
    [[nodiscard]] bool productChanged() const {
        return end.end == TransferEnd::Done || end.end == TransferEnd::Failed || end.end == TransferEnd::Stopped;
    }
};

// The one entry point of every gateway operation, whichever front end asks: runs it over
// `link` with the request's options and returns how it ended. The link is closed at the end.
[[nodiscard]] OperationOutcome runOperation(GatewayLink& link, Prompt& prompt, const OperationRequest& request,
                                            const OperationContext& context = {});

// What an operation's end means for the open project: an upload's success marks it changed
// and starts it afresh (no file, a new history); nothing else touches it (a restore and
// Diagnose's upload work on products of their own). True when the project's contents were
// replaced, so that the views show them again.
bool applyOutcome(const OperationOutcome& outcome, ProjectDocument& document, AppState& state);

} // namespace korvan
