/*
 * Drives a configuration download or upload over a GatewayLink and turns each way it ends into a
 * TransferOutcome. On the serial line the port is opened first, and a download runs its
 * pre-checks, a preamble and the gateway-type identification before ConfigurationDownload; an
 * upload identifies, then runs ConfigurationUpload. On Ethernet a download asks the DHCP and
 * address-change questions instead. Helpers answer an outcome when the transfer ends early and
 * nullopt to go on; ended() reports through the prompt and maps Stopped to its own end.
 */
#include "app/TransferRun.h"

#include "app/AppState.h"
#include "base/Prompt.h"
#include "link/ConfigurationDownload.h"
#include "link/ConfigurationFrames.h"
#include "link/ConfigurationUpload.h"
#include "link/DownloadRanges.h"
#include "link/GatewayLink.h"
#include "link/LinkMessages.h"
#include "mapping/ConflictCheck.h"
#include "model/CProductTarn.h"
#include "network/AddressChange.h"

#include <optional>

namespace korvan {
namespace {

bool dhcpRefused(const CProductTarn& product, Prompt& prompt) {
    // Only TCP models ask; the first Ethernet item named Assign IP Mode decides. Any value other
    // than DHCP lets the download go on, and under DHCP, No or Cancel refuses. With no such item
    // nothing is asked.
    if (!isTcpModel(product.gatewayModel()))
        return false;
    for (const COrlaItem* item : product.networkBus().ethernetItems()) {
        if (item->name() != "Assign IP Mode")
            continue;
        if (item->value() != "DHCP")
            return false;
        return prompt.ask(QuestionId::ContinueWithDhcp, link_text::dhcpQuestion, Buttons::YesNoCancel) !=
               Answer::Yes;
    }
    return false;
}

// A download that moves the gateway to another address asks first; under DHCP the DHCP
// question has asked already, and it tells that a server will give the address.
bool addressChangeRefused(const CProductTarn& product, const GatewayLink& link, Prompt& prompt) {
    const std::optional<AddressChange> change = addressChangeOnDownload(product, link.peerAddress());
    if (!change || (change->assignMode == "DHCP" && isTcpModel(product.gatewayModel())))
        return false;
    return prompt.ask(QuestionId::ContinueWithAddressChange, addressChangeQuestion(*change),
                      Buttons::YesNo) != Answer::Yes;
}

// Written and read before the identification; its answer's content is not looked at.
void sendSerialPreamble(GatewayLink& link) {
    // A failed write skips both reads. The second read's length is the head's second byte plus
    // one: a second byte of 4 reads 5 more bytes.
    if (link.serialWrite(serialPreambleFrame) != LinkFailure::None)
        return;
    const LinkReply head = link.serialRead(2);
    if (head.answer.size() == 2)
        (void)link.serialRead(static_cast<std::size_t>(head.answer[1]) + 1);
}

// The end of a transfer that did not succeed: the result's message, unless the step that
// failed has told the engineer already.
TransferOutcome ended(ReportedResult result, Prompt& prompt) {
    // The message shows only when the failing step has not reported it; mappingConflict is always
    // false from here.
    reportResult(result.code, !result.reported, prompt);
    const bool stopped = result.code == ResultCode::Stopped;
    return {stopped ? TransferEnd::Stopped : TransferEnd::Failed, result.code, false};
}

// A stop seen before the serial line's own exchanges: nothing more goes out.
std::optional<TransferOutcome> stopSeen(const OperationContext& context, GatewayLink& link, Prompt& prompt) {
    if (!context.stopRequested())
        return std::nullopt;
    // The link is closed before reporting, so a stop leaves no port open.
    link.close();
    return ended({ResultCode::Stopped, false}, prompt);
}

TransferOutcome openSerial(GatewayLink& link, Prompt& prompt) {
    // A port that cannot be opened ends as Cancelled with the open code, after its own message;
    // Done here only tells the caller to go on.
    if (const ResultCode opened = link.open(); !succeeded(opened)) {
        prompt.message(link_text::openPortFailed);
        return {TransferEnd::Cancelled, opened, false};
    }
    return {TransferEnd::Done, ResultCode::Success, false};
}

} // namespace

ResultCode identifyGateway(GatewayLink& link, Prompt& prompt, bool& typeMismatch) {
    // The flag is reset first so callers see only this call's result. Any write or read failure
    // gives SerialReadFailed; the answer's third byte carries the gateway type, and a shorter
    // answer counts as a mismatch, yet the result is still Success with the flag set.
    typeMismatch = false;
    if (const LinkFailure written = link.serialWrite(identificationFrame); written != LinkFailure::None)
        return ResultCode::SerialReadFailed;
    const LinkReply reply = link.serialRead(identificationAnswerLength);
    if (reply.failed())
        return ResultCode::SerialReadFailed;
    if (reply.answer.size() < 3 || reply.answer[2] != serialGatewayType) {
        prompt.message(link_text::deviceTypeMismatch);
        typeMismatch = true;
    }
    return ResultCode::Success;
}

namespace {

// Identifies the gateway on the serial line; an outcome when the transfer ends there.
std::optional<TransferOutcome> identifySerialGateway(GatewayLink& link, Prompt& prompt,
                                                     const OperationContext& context) {
    // Every path that ends here closes the link first. A mismatch ends as Cancelled with Success,
    // since identifyGateway has shown its message.
    if (auto stopped = stopSeen(context, link, prompt))
        return stopped;
    bool mismatch = false;
    if (const ResultCode identified = identifyGateway(link, prompt, mismatch); !succeeded(identified)) {
        link.close();
        return ended({identified, false}, prompt);
    }
    if (mismatch) {
        link.close();
        return TransferOutcome{TransferEnd::Cancelled, ResultCode::Success, false};
    }
    return std::nullopt;
}

} // namespace

TransferOutcome runDownload(CProductTarn& product, GatewayLink& link, Prompt& prompt,
                            const OperationContext& context, std::function<bool()> beforeReset) {
    // The serial order is port, mapping conflicts, unsendable values, stop, preamble,
    // identification; Ethernet asks its two questions after the pre-checks.
    const bool serial = !link.isEthernet();
    if (serial)
        if (TransferOutcome opened = openSerial(link, prompt); opened.end != TransferEnd::Done)
            return opened;
    if (hasMappingConflict(product)) {
        prompt.message(link_text::mappingConflicts);
        link.close();
        // Only this refusal sets mappingConflict, so the caller can tell it from the other
        // refusals.
        return {TransferEnd::Refused, ResultCode::MemoryConflict, true};
    }
    if (const auto unsendable = unsendableValue(product)) {
        prompt.message(*unsendable);
        link.close();
        return {TransferEnd::Refused, ResultCode::OutOfRange, false};
    }
    // The address question is asked only when the DHCP one did not refuse; either refusal returns
    // Refused with Success, as nothing was sent.
    if (!serial && (dhcpRefused(product, prompt) || addressChangeRefused(product, link, prompt)))
        return {TransferEnd::Refused, ResultCode::Success, false};
    if (serial) {
        if (auto stopped = stopSeen(context, link, prompt))
            return *stopped;
        sendSerialPreamble(link);
        if (const auto identified = identifySerialGateway(link, prompt, context))
            return *identified;
    }
    ConfigurationDownload download(product, link, prompt, context);
    // The callback is handed on before downloadAll, and the link closes whatever the result.
    download.setBeforeResetQuestion(std::move(beforeReset));
    const ReportedResult result = download.downloadAll();
    link.close();
    if (!succeeded(result.code))
        return ended(result, prompt);
    return {TransferEnd::Done, ResultCode::Success, false};
}

TransferOutcome uploadInto(CProductTarn& product, GatewayLink& link, Prompt& prompt,
                           const OperationContext& context) {
    // An upload sends no preamble and runs no pre-checks; identifySerialGateway still checks the
    // stop before identifying.
    if (!link.isEthernet()) {
        if (TransferOutcome opened = openSerial(link, prompt); opened.end != TransferEnd::Done)
            return opened;
        if (const auto identified = identifySerialGateway(link, prompt, context))
            return *identified;
    }
    ConfigurationUpload upload(product, link, prompt, context);
    const ReportedResult result = upload.uploadAll();
    link.close();
    if (!succeeded(result.code))
        return ended(result, prompt);
    return {TransferEnd::Done, ResultCode::Success, false};
}

TransferOutcome runUpload(CProductTarn& product, AppState& state, GatewayLink& link, Prompt& prompt,
                          const OperationContext& context) {
    // Only a Done outcome marks the project changed and shows the success message; every other end
    // is returned as uploadInto produced it.
    const TransferOutcome outcome = uploadInto(product, link, prompt, context);
    if (outcome.end != TransferEnd::Done)
        return outcome;
    state.projectDirty = true;
    prompt.message(link_text::uploadSucceeded);
    return outcome;
}

} // namespace korvan
