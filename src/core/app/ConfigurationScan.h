#pragma once

#include "app/GatewayVerify.h"
#include "tools/DeviceScan.h"

#include <string>

namespace korvan {

class CodeTexts;
class GatewayLink;
class Prompt;

// The scan through the gateway's own polling, for the models without the pass-through (and
// the Vela-3H-RTU when asked): the gateway's configuration is backed up, a scan configuration
// is downloaded — each scanned channel point-to-point with Node(0), then multi-drop with the
// nodes 1-15, every node polling commands 0 and 13 — and each command's latest reply is read
// once the channel has had the time to poll every node. At the end, also after a failure or
// a stop, the backup is downloaded again and verified. The gateway's data for the PLC stop
// meanwhile.

struct ConfigurationScanOptions {
    std::string backupFolder; // where the backup is kept (GatewayBackups.h)
    std::string gatewayKey;   // the gateway's part of the backup's name
};

struct ConfigurationScanOutcome {
    DeviceScanResult result;
    std::string backupPath; // empty when the backup failed (nothing was changed then)
    bool backupFailed = false;
    bool restored = false;        // the backup was downloaded again
    bool restoreVerified = false; // and the gateway holds it
    // The loud message a failed restore gets, naming the backup; empty otherwise.
    std::string restoreProblem;
    [[nodiscard]] bool gatewayAsBefore() const { return !backupFailed && restored && restoreVerified; }
};

// How long the scan takes for these channels, in milliseconds: what the window names before
// it asks. The polling waits of both configurations plus the transfers' usual time.
[[nodiscard]] int configurationScanEstimateMs(GatewayModel model, const DeviceScanOptions& options);

// The scan; the link is the gateway's (TCP or the serial line). Addresses above 15 are not
// tried: the gateway polls 0-15 only. A stop ends the scan between two exchanges, and the
// backup is restored all the same.
[[nodiscard]] ConfigurationScanOutcome
scanThroughConfiguration(GatewayModel model, GatewayLink& link, Prompt& prompt,
                         const DeviceScanOptions& options, const ConfigurationScanOptions& where,
                         CodeTexts* names, const OperationContext& context = {});

} // namespace korvan
