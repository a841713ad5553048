#pragma once

#include "app/GatewayVerify.h"

#include <functional>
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
    // Read back once every frame has gone out, before the remote reset question.
    bool verify = false;
    // A file named by the engineer instead of the folder's next name (nothing is pruned).
    std::string backupFile{};
};

struct GuardedDownloadOutcome {
    // The download's outcome; when the backup failed, the backup's (nothing was downloaded).
    TransferOutcome download;
    bool backupFailed = false;
    std::string backupPath; // the backup written, empty when none was
    // After the download, when asked: whether the gateway could be read, and what differs.
    bool verified = false;
    bool verifyRan = false; // the download got as far as the verify

    TransferOutcome verifyUpload;
    std::vector<ProductDifference> differences;
};

// The message a backup that cannot be written gets, after the save's own.
inline constexpr std::string_view backupNotWrittenMessage =
    "The gateway's configuration could not be backed up: nothing was downloaded.";

// Told the backup's path once it is written, before anything is downloaded.
using BackupNotice = std::function<void(const std::string& path)>;

[[nodiscard]] GuardedDownloadOutcome runGuardedDownload(CProductTarn& product, GatewayLink& link,
                                                        Prompt& prompt, const GuardedDownloadOptions& options,
                                                        const OperationContext& context = {},
                                                        const BackupNotice& backedUp = {});

} // namespace korvan
