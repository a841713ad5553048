#include "app/GuardedDownload.h"

#include "app/GatewayBackups.h"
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
    const std::string path = newBackupPath(options.backupFolder, product.gatewayModel(), options.gatewayKey,
                                           os::localDateTimeText());
    const SaveResult saved = os::makeFolders(options.backupFolder)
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
    (void)pruneBackups(options.backupFolder, product.gatewayModel(), options.gatewayKey);
    return true;
}

} // namespace

GuardedDownloadOutcome runGuardedDownload(CProductTarn& product, GatewayLink& link, Prompt& prompt,
                                          const GuardedDownloadOptions& options,
                                          const OperationContext& context) {
    GuardedDownloadOutcome outcome;
    if (options.backUp && !backUp(product, link, prompt, options, context, outcome))
        return outcome;
    outcome.download = runDownload(product, link, prompt, context);
    if (!options.verify || outcome.download.end != TransferEnd::Done)
        return outcome;
    VerifyOutcome verify = verifyGateway(product, link, prompt, context);
    outcome.verified = verify.uploaded();
    outcome.verifyUpload = verify.upload;
    outcome.differences = std::move(verify.differences);
    return outcome;
}

} // namespace korvan
