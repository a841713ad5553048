#pragma once

#include "app/ConfigurationScan.h"
#include "app/GuardedDownload.h"
#include "app/TransferRun.h"
#include "base/OperationContext.h"
#include "session/LoopCheckOperation.h"

#include <functional>
#include <string>
#include <vector>

namespace korvan {

class CProductTarn;
class CodeTexts;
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
    Scan,           // the HART devices on the channels, over the pass-through or a scan configuration
};

[[nodiscard]] std::string_view operationName(GatewayOperation operation);
// Whether the operation writes the gateway (and so is off where a download is off).
[[nodiscard]] constexpr bool writesGateway(GatewayOperation operation) {
    return operation == GatewayOperation::Download || operation == GatewayOperation::Restore;
}

// A device scan's options.
struct ScanRequest {
    GatewayModel model = GatewayModel::None;
    DeviceScanOptions options;
    // Through a scan configuration (the TCP models' only way; the Vela-3H-RTU's when asked)
    // rather than the serial line's pass-through.
    bool throughConfiguration = false;
    // The engineer agreed that the gateway's data for the PLC stop meanwhile: a scan through a
    // configuration is refused without it.
    bool interruptConsent = false;
    // Where a scan configuration's backup is kept, and the gateway's part of its name.
    ConfigurationScanOptions backup;
    // The manufacturers' names; null shows their codes.
    CodeTexts* names = nullptr;
};

// How a device scan ended, beside the operation's end: the devices found, and for a scan
// through a configuration whether the gateway holds its own configuration again.
struct ScanOutcome {
    DeviceScanResult result;
    bool throughConfiguration = false;
    bool restored = false;
    bool restoreVerified = false;
    // The backup was written and something was downloaded, but the gateway does not hold the
    // backup again: the loud message naming the backup, already told to the prompt.
    bool restoreFailed = false;
    std::string restoreProblem;
    // Why the scan was refused before anything was sent; empty otherwise.
    std::string refusal;
};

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
    // A scan's options (the product is not used).
    ScanRequest scan;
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
    // A scan's devices and restore.
    ScanOutcome scan;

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
