#include "app/GuardedDownload.h"

#include "app/GatewayBackups.h"
#include "link/GatewayLink.h"
#include "base/Prompt.h"
#include "model/CProductTarn.h"
#include "os/Clock.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"

namespace korvan {
namespace {

// Uploads the gateway's configuration and writes it as a new backup, then drops the oldest
// of that gateway's. False, with the outcome's reason, when nothing may be downloaded.
bool backUp(const CProductTarn& product, GatewayLink& link, Prompt& prompt,
            const GuardedDownloadOptions& options, const OperationContext& context,
            GuardedDownloadOutcome& outcome) {
    const VerifyOutcome backup = uploadGateway(product.gatewayModel(), link, prompt, context);
    if (!backup.uploaded()) {
        outcome.download = backup.upload;
        outcome.backupFailed = true;
        return false;
    }
    const bool intoFolder = options.backupFile.empty();
    const std::string path = intoFolder ? newBackupPath(options.backupFolder, product.gatewayModel(),
                                                        options.gatewayKey, os::localDateTimeText())
                                        : options.backupFile;
    const SaveResult saved = !intoFolder || os::makeFolders(options.backupFolder)
                                 ? saveToFile(*backup.gateway, path)
                                 : SaveResult{false, "Cannot create the folder " + options.backupFolder};
    if (!saved.ok) {
        prompt.message(saved.message);
        prompt.message(backupNotWrittenMessage);
        outcome.download = {TransferEnd::Failed, ResultCode::Success, false};
        outcome.backupFailed = true;
        return false;
    }
    outcome.backupPath = path;
    if (intoFolder)
        (void)pruneBackups(options.backupFolder, product.gatewayModel(), options.gatewayKey);
    return true;
}

} // namespace

GuardedDownloadOutcome runGuardedDownload(CProductTarn& product, GatewayLink& link, Prompt& prompt,
                                          const GuardedDownloadOptions& options,
                                          const OperationContext& context, const BackupNotice& backedUp) {
    GuardedDownloadOutcome outcome;
    if (options.backUp && !backUp(product, link, prompt, options, context, outcome))
        return outcome;
    if (!outcome.backupPath.empty() && backedUp)
        backedUp(outcome.backupPath);
    // The verify reads the gateway once the configuration is in, before the remote reset
    // question: a gateway that restarts would not answer it. The serial line is opened again
    // for the reset, which the verify's end closed.
    std::function<bool()> verifyBeforeReset;
    if (options.verify)
        verifyBeforeReset = [&] {
            VerifyOutcome verify = verifyGateway(product, link, prompt, context);
            outcome.verified = verify.uploaded();
            outcome.verifyUpload = verify.upload;
            outcome.differences = std::move(verify.differences);
            outcome.verifyRan = true;
            if (!link.isEthernet())
                (void)link.open();
            return verify.upload.end != TransferEnd::Stopped;
        };
    outcome.download = runDownload(product, link, prompt, context, std::move(verifyBeforeReset));
    return outcome;
}

} // namespace korvan
