#pragma once

#include "app/GatewayVerify.h"

#include <string>
#include <vector>

namespace korvan {

// A download that can be undone and checked: the gateway's configuration is first backed up
// into the backup folder, and after the download it is read back and compared with the
// project. With neither, it is runDownload and nothing else.
struct GuardedDownloadOptions {
    bool backUp = false;
    std::string backupFolder; // where the backups are kept (GatewayBackups.h)
    std::string gatewayKey;   // the gateway's part of the backup's name
    bool verify = false;
};

struct GuardedDownloadOutcome {
    // The download's outcome; when the backup failed, the backup's (nothing was downloaded).
    TransferOutcome download;
    bool backupFailed = false;
    std::string backupPath; // the backup written, empty when none was
    // After the download, when asked: whether the gateway could be read, and what differs.
    bool verified = false;
    TransferOutcome verifyUpload;
    std::vector<ProductDifference> differences;
};

// The message a backup that cannot be written gets, after the save's own.
inline constexpr std::string_view backupNotWrittenMessage =
    "The gateway's configuration could not be backed up: nothing was downloaded.";

[[nodiscard]] GuardedDownloadOutcome runGuardedDownload(CProductTarn& product, GatewayLink& link,
                                                        Prompt& prompt, const GuardedDownloadOptions& options,
                                                        const OperationContext& context = {});

} // namespace korvan
