/*
 * Checks that runOperation, the session's entry point for gateway operations, sends exactly the
 * frames that the standalone transfer, verify and scan functions send. It also checks that a scan
 * is refused before anything is sent. Each run gets its own simulator, reached over TCP or a
 * pseudo terminal through a link made from a GatewayTarget. framesOf turns the simulator's log
 * into port-tagged byte lines that are compared whole. framesOfRun and scanRun wrap the run: an
 * optional preload, a new link, the run itself and a short wait for a last unanswered frame.
 * applyOutcome is checked for which outcomes change the project and mark it dirty.
 */
#include "app/AppState.h"
#include "app/GatewayVerify.h"
#include "app/ProjectDocument.h"
#include "app/TransferRun.h"
#include "link/ConfigurationFrames.h"
#include "link/GatewayLink.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"
#include "support/LinkProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatorRun.h"
#include "support/TempDir.h"
#include "tools/DeviceScan.h"

#include <functional>

namespace korvan {
namespace {

// serial means the simulator is reached over a pseudo terminal instead of TCP.
struct LinkCase {
    GatewayModel model;
    bool serial;
};

// GoogleTest parameter names may hold only letters, digits and underscores, so the model name's
// dashes are dropped before the OverPty or OverTcp suffix is added.
std::string caseName(const testing::TestParamInfo<LinkCase>& info) {
    std::string name(modelName(info.param.model));
    std::erase(name, '-');
    return name + (info.param.serial ? "OverPty" : "OverTcp");
}

sim::SimOptions simFor(const LinkCase& c) {
    sim::SimOptions options;
    options.model = c.model;
    options.pseudoTerminal = c.serial;
    return options;
}

// A serial target uses this run's pty path and an Ethernet target its network settings. The target
// must come from the same run whose frames are read.
GatewayTarget targetOf(test::SimulatorRun& run, const LinkCase& c) {
    GatewayTarget target;
    target.model = c.model;
    if (c.serial) {
        target.linkKind = LinkKind::Serial;
        target.serialDevice = run.ptyPath();
    } else {
        target.linkKind = LinkKind::Ethernet;
        target.ethernet = run.settings();
    }
    return target;
}

void fillProject(CProductTarn& product, GatewayModel model, int receiveLength) {
    product.build(model);
    test::fillRoundTripProject(product);
    product.channel(0)->currentNodes().at(0)->commandAt(0)->setItemInt(command_item::ReceiveLengthBytes,
                                                                       receiveLength);
}

// Every frame the simulator received, with the port it came on.
std::vector<std::string> framesOf(test::SimulatorRun& run) {
    // Each frame becomes the port, a colon, then its bytes in decimal. For example, bytes 1 and 2
    // on port pty give "pty: 1 2", so a mismatch prints readable lines.
    std::vector<std::string> lines;
    for (const sim::LoggedFrame& frame : run.simulator().frames()) {
        std::string line = frame.port + ":";
        for (const std::uint8_t byte : frame.bytes)
            line += " " + std::to_string(byte);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The frames one run sends into a gateway that already holds `held`.
std::vector<std::string> framesOfRun(const LinkCase& c, const CProductTarn* held,
                                     const std::function<void(GatewayLink&, test::SimulatorRun&)>& run) {
    // Each call starts its own simulator, so the runs being compared never share gateway state.
    test::SimulatorRun sim(simFor(c));
    // held only decides whether the gateway is loaded first. What is downloaded is a fresh
    // round-trip project of the case's model.
    if (held != nullptr) {
        CProductTarn copy;
        copy.build(c.model);
        test::fillRoundTripProject(copy);
        test::keepGatewayAddress(copy, sim);
        test::ScriptedPrompt prompt;
        auto link = makeLink(targetOf(sim, c));
        EXPECT_EQ(runDownload(copy, *link, prompt).end, TransferEnd::Done);
    }
    // The preload's frames are counted here and cut off on return, leaving only the frames of this
    // run.
    const std::size_t before = sim.simulator().frames().size();
    auto link = makeLink(targetOf(sim, c));
    run(*link, sim);
    // A frame that gets no answer (the reset) may still be on its way.
    (void)sim.waitForFrames(before + 1);
    std::vector<std::string> all = framesOf(sim);
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
}

OperationRequest requestOf(GatewayOperation operation, CProductTarn* product) {
    OperationRequest request;
    request.operation = operation;
    request.product = product;
    return request;
}

class OperationFrames : public testing::TestWithParam<LinkCase> {};

// Each operation run through the session's entry point sends what the transfer functions
// sent on their own, frame for frame.
TEST_P(OperationFrames, AreTheTransfersFrames) {
    const LinkCase c = GetParam();
    CProductTarn held;
    fillProject(held, c.model, 24);
    struct Case {
        const char* name;
        std::function<void(GatewayLink&, test::SimulatorRun&)> direct;
        std::function<void(GatewayLink&, test::SimulatorRun&)> session;
    };
    // Each call builds a project with receive length 30 for the given simulator. It differs from
    // the preloaded gateway by one item, which the verify case counts.
    const auto project = [&](test::SimulatorRun& sim) {
        auto product = std::make_shared<CProductTarn>();
        fillProject(*product, c.model, 30);
        test::keepGatewayAddress(*product, sim);
        return product;
    };
    const std::vector<Case> cases = {
        {"download",
         [&](GatewayLink& link, test::SimulatorRun& sim) {
             test::ScriptedPrompt prompt;
             EXPECT_EQ(runDownload(*project(sim), link, prompt).end, TransferEnd::Done);
         },
         [&](GatewayLink& link, test::SimulatorRun& sim) {
             test::ScriptedPrompt prompt;
             const auto product = project(sim);
             EXPECT_TRUE(runOperation(link, prompt, requestOf(GatewayOperation::Download, product.get())).done());
         }},
        {"restore",
         [&](GatewayLink& link, test::SimulatorRun& sim) {
             test::ScriptedPrompt prompt;
             // A restore is expected to send the frames of a plain download of the same project.
             EXPECT_EQ(runDownload(*project(sim), link, prompt).end, TransferEnd::Done);
         },
         [&](GatewayLink& link, test::SimulatorRun& sim) {
             test::ScriptedPrompt prompt;
             const auto product = project(sim);
             EXPECT_TRUE(runOperation(link, prompt, requestOf(GatewayOperation::Restore, product.get())).done());
         }},
        {"upload",
         [&](GatewayLink& link, test::SimulatorRun&) {
             test::ScriptedPrompt prompt;
             CProductTarn product;
             product.build(c.model);
             EXPECT_EQ(uploadInto(product, link, prompt).end, TransferEnd::Done);
         },
         [&](GatewayLink& link, test::SimulatorRun&) {
             test::ScriptedPrompt prompt;
             CProductTarn product;
             product.build(c.model);
             EXPECT_TRUE(runOperation(link, prompt, requestOf(GatewayOperation::Upload, &product)).done());
             // Run through the session, an upload announces itself through the prompt.
             EXPECT_EQ(prompt.shown, std::vector<std::string>{"Upload successfully"});
         }},
        {"diagnose upload",
         [&](GatewayLink& link, test::SimulatorRun&) {
             test::ScriptedPrompt prompt;
             CProductTarn product;
             product.build(c.model);
             EXPECT_EQ(uploadInto(product, link, prompt).end, TransferEnd::Done);
         },
         [&](GatewayLink& link, test::SimulatorRun&) {
             test::ScriptedPrompt prompt;
             CProductTarn product;
             product.build(c.model);
             OperationRequest request = requestOf(GatewayOperation::DiagnoseUpload, &product);
             // The diagnose upload sends the frames of a plain upload; announceUpload off only
             // keeps the prompt silent.
             request.announceUpload = false;
             EXPECT_TRUE(runOperation(link, prompt, request).done());
             EXPECT_TRUE(prompt.shown.empty());
         }},
        {"verify",
         [&](GatewayLink& link, test::SimulatorRun& sim) {
             test::ScriptedPrompt prompt;
             EXPECT_TRUE(verifyGateway(*project(sim), link, prompt).uploaded());
         },
         [&](GatewayLink& link, test::SimulatorRun& sim) {
             test::ScriptedPrompt prompt;
             const OperationOutcome outcome = runOperation(link, prompt, requestOf(GatewayOperation::Verify, project(sim).get()));
             EXPECT_TRUE(outcome.verified);
             EXPECT_EQ(outcome.differences.size(), 1u);
         }},
    };
    for (const Case& each : cases) {
        // Frames of the direct calls and of the session call, each run from an identically
        // preloaded simulator.
        const auto today = framesOfRun(c, &held, each.direct);
        const auto session = framesOfRun(c, &held, each.session);
        // A direct run that sent nothing would make the equality below pass without proving
        // anything.
        EXPECT_FALSE(today.empty()) << each.name;
        EXPECT_EQ(session, today) << each.name;
    }
}

// A download with its verify: the gateway is read back once every frame has gone out and
// before the remote reset question, so the reset comes last, unchanged.
TEST_P(OperationFrames, VerifyAfterDownloadReadsBeforeTheReset) {
    const LinkCase c = GetParam();
    test::TempDir dir;
    std::vector<std::string> downloadFrames;
    std::vector<std::string> verifyFrames;
    std::vector<std::string> resetFrames;
    {
        test::SimulatorRun sim(simFor(c));
        CProductTarn product;
        fillProject(product, c.model, 30);
        test::keepGatewayAddress(product, sim);
        test::ScriptedPrompt prompt;
        auto link = makeLink(targetOf(sim, c));
        ASSERT_EQ(runDownload(product, *link, prompt).end, TransferEnd::Done);
        downloadFrames = framesOf(sim);
        const std::size_t before = downloadFrames.size();
        auto second = makeLink(targetOf(sim, c));
        ASSERT_TRUE(verifyGateway(product, *second, prompt).holds());
        const auto all = framesOf(sim);
        verifyFrames.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    {
        test::SimulatorRun sim(simFor(c));
        CProductTarn product;
        fillProject(product, c.model, 30);
        test::keepGatewayAddress(product, sim);
        test::ScriptedPrompt prompt;
        prompt.answerNext(Answer::Yes);
        auto link = makeLink(targetOf(sim, c));
        ASSERT_EQ(runDownload(product, *link, prompt).end, TransferEnd::Done);
        EXPECT_TRUE(sim.waitForFrames(downloadFrames.size() + 1));
        resetFrames = framesOf(sim);
    }
    test::SimulatorRun sim(simFor(c));
    CProductTarn product;
    fillProject(product, c.model, 30);
    test::keepGatewayAddress(product, sim);
    test::ScriptedPrompt prompt;
    prompt.answerNext(Answer::Yes); // the remote reset
    OperationRequest request = requestOf(GatewayOperation::Download, &product);
    // Third simulator: the session runs the same download with its verify and the same Yes.
    request.download.verify = true;
    auto link = makeLink(targetOf(sim, c));
    const OperationOutcome outcome = runOperation(*link, prompt, request);
    EXPECT_TRUE(outcome.done());
    EXPECT_TRUE(outcome.verified);
    EXPECT_TRUE(outcome.differences.empty());
    ASSERT_TRUE(sim.waitForFrames(downloadFrames.size() + verifyFrames.size() + 1));
    const auto frames = framesOf(sim);
    // The download's frames up to its reset question, the verify's, then the reset and what
    // follows it, as a download with a Yes sends them.
    const std::size_t tail = resetFrames.size() - (downloadFrames.size() - (c.serial ? 0 : 1));
    // The expected frames are the reset run split before its tail, with the verify's frames
    // inserted at the split.
    std::vector<std::string> expected(resetFrames.begin(), resetFrames.end() - static_cast<std::ptrdiff_t>(tail));
    expected.insert(expected.end(), verifyFrames.begin(), verifyFrames.end());
    expected.insert(expected.end(), resetFrames.end() - static_cast<std::ptrdiff_t>(tail), resetFrames.end());
    EXPECT_EQ(frames, expected);
    // The reset is still the last question asked, so the verify adds no question after it.
    EXPECT_EQ(prompt.asked.back(), QuestionId::RemoteReset);
}

// Two TCP models over Ethernet and the RTU model over a pseudo terminal. caseName builds each
// instance's name.
INSTANTIATE_TEST_SUITE_P(Links, OperationFrames,
                         testing::Values(LinkCase{GatewayModel::Vela3hTcp, false},
                                         LinkCase{GatewayModel::Vela1hTcp, false},
                                         LinkCase{GatewayModel::Vela3hRtu, true}),
                         caseName);

// Two devices on the second channel, one on the first.
sim::SimOptions simWithDevices(const LinkCase& c) {
    // Devices are keyed by channel and address and share one manufacturer and device type.
    // deviceId = channel * 16 + address keeps the ids apart; channel 2, address 3 gives 35.
    sim::SimOptions options = simFor(c);
    sim::DeviceSet devices;
    // Simulator channels here are 1 and 2. The scans below ask for channels 0 and 1, which find
    // all three devices, or channel 1, which finds the two on simulator channel 2.
    for (const auto& [channel, address, tag] : {std::tuple{1, 0, "TT-101"}, std::tuple{2, 1, "PT-201"},
                                                std::tuple{2, 3, "FT-203"}}) {
        sim::SimulatedDevice device;
        device.channel = channel;
        device.address = address;
        device.tag = tag;
        device.manufacturer = 38;
        device.deviceType = 7;
        device.deviceId = static_cast<std::uint32_t>(channel * 16 + address);
        devices.emplace(std::pair{channel, address}, device);
    }
    options.devices = std::move(devices);
    return options;
}

// The frames one scan sends, and what it found.
struct ScanRun {
    std::vector<std::string> frames;
    DeviceScanResult result;
};

// Each scan gets a fresh simulator filled by simWithDevices. scan receives the link and returns
// what it found.
ScanRun scanRun(const LinkCase& c, const std::function<DeviceScanResult(GatewayLink&)>& scan) {
    test::SimulatorRun sim(simWithDevices(c));
    auto link = makeLink(targetOf(sim, c));
    ScanRun run;
    run.result = scan(*link);
    // The pass-through's last leave request gets no answer: it may still be on its way.
    const auto leftLast = [&] {
        const std::vector<std::string> frames = framesOf(sim);
        return !c.serial || (!frames.empty() && frames.back().starts_with("pty: 74 2 "));
    };
    // Over TCP nothing is waited for. Over the pty, when the log does not already end with that
    // leave request, the run waits for one more frame before reading the log.
    if (!leftLast())
        (void)sim.waitForFrames(sim.simulator().frames().size() + 1);
    run.frames = framesOf(sim);
    return run;
}

// Tags come in channel order, then device order. A device found without a tag appears as "?".
std::vector<std::string> tagsFound(const DeviceScanResult& result) {
    std::vector<std::string> tags;
    for (const ChannelScan& channel : result.channels)
        for (const ScannedAddress* found : channel.devices())
            tags.push_back(found->tag ? found->tag->tag : "?");
    return tags;
}

// A scan run through the entry point sends what the scan functions send on their own, frame
// for frame: over the pass-through, and through a scan configuration with its backup and
// restore.
TEST(ScanOperation, SendsTheScansFrames) {
    // The temporary directory holds the backup files a scan through a configuration writes.
    const test::TempDir dir;
    struct Case {
        const char* name;
        LinkCase link;
        bool throughConfiguration;
        std::vector<int> channels;
        std::vector<std::string> tags;
    };
    // One channel through a scan configuration: each waits for the polling of 16 nodes.
    for (const Case& each : {Case{"pass-through", {GatewayModel::Vela3hRtu, true}, false, {0, 1},
                                  {"TT-101", "PT-201", "FT-203"}},
                             Case{"scan configuration", {GatewayModel::Vela3hTcp, false}, true, {1},
                                  {"PT-201", "FT-203"}}}) {
        DeviceScanOptions options;
        options.channels = each.channels;
        // Address 3 is the highest any simulated device uses, so every device is within reach.
        options.highestAddress = 3;
        // Each case writes its backups to its own file, and both runs of a case use the same
        // backup options.
        ConfigurationScanOptions backup{dir.file(std::string("backups-") + each.name), "127.0.0.1"};
        const ScanRun today = scanRun(each.link, [&](GatewayLink& link) {
            test::ScriptedPrompt prompt;
            if (!each.throughConfiguration)
                return scanOverPassThrough(link, options, nullptr);
            ConfigurationScanOutcome outcome =
                scanThroughConfiguration(each.link.model, link, prompt, options, backup, nullptr);
            EXPECT_TRUE(outcome.gatewayAsBefore()) << each.name;
            return outcome.result;
        });
        const ScanRun session = scanRun(each.link, [&](GatewayLink& link) {
            test::ScriptedPrompt prompt;
            OperationRequest request;
            request.operation = GatewayOperation::Scan;
            request.scan.model = each.link.model;
            request.scan.options = options;
            request.scan.throughConfiguration = each.throughConfiguration;
            // Without interruptConsent a configuration scan is refused; see the refusal test
            // below.
            request.scan.interruptConsent = true;
            request.scan.backup = backup;
            OperationOutcome outcome = runOperation(link, prompt, request);
            EXPECT_TRUE(outcome.done()) << each.name;
            EXPECT_EQ(outcome.operation, GatewayOperation::Scan);
            EXPECT_EQ(outcome.scan.throughConfiguration, each.throughConfiguration);
            // Only a scan through a configuration restores and verifies the gateway afterwards and
            // leaves a backup path.
            EXPECT_EQ(outcome.scan.restored && outcome.scan.restoreVerified, each.throughConfiguration);
            EXPECT_FALSE(outcome.scan.restoreFailed);
            EXPECT_EQ(outcome.backupPath.empty(), !each.throughConfiguration);
            EXPECT_TRUE(prompt.shown.empty()) << each.name;
            return outcome.scan.result;
        });
        EXPECT_FALSE(today.frames.empty()) << each.name;
        EXPECT_EQ(session.frames, today.frames) << each.name;
        // Expected tags: all three over the pass-through on channels 0 and 1, and the two on
        // simulator channel 2 through the configuration.
        EXPECT_EQ(tagsFound(session.result), each.tags) << each.name;
    }
}

// Nothing is sent for a scan that cannot or may not run: the pass-through over Ethernet, a
// scan configuration without the engineer's consent, no channel.
TEST(ScanOperation, IsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        LinkCase link;
        bool throughConfiguration;
        bool consent;
        std::vector<int> channels;
        const char* refusal;
    };
    for (const Case& each :
         {Case{"pass-through over TCP", {GatewayModel::Vela3hTcp, false}, false, true, {0}, "pass-through"},
          Case{"no consent", {GatewayModel::Vela3hTcp, false}, true, false, {0}, "not agreed to"},
          Case{"no consent over the serial line", {GatewayModel::Vela3hRtu, true}, true, false, {0},
               "not agreed to"},
          Case{"no channel", {GatewayModel::Vela3hRtu, true}, false, true, {}, "no channel"}}) {
        // The refusals are a pass-through asked for over TCP, a configuration scan without consent
        // on either link, and an empty channel list.
        test::SimulatorRun sim(simWithDevices(each.link));
        auto link = makeLink(targetOf(sim, each.link));
        test::ScriptedPrompt prompt;
        OperationRequest request;
        request.operation = GatewayOperation::Scan;
        request.scan.model = each.link.model;
        request.scan.options.channels = each.channels;
        request.scan.throughConfiguration = each.throughConfiguration;
        request.scan.interruptConsent = each.consent;
        const OperationOutcome outcome = runOperation(*link, prompt, request);
        // A refusal ends as Refused, with a reason that each case matches by a fragment of its
        // text.
        EXPECT_EQ(outcome.end.end, TransferEnd::Refused) << each.name;
        EXPECT_NE(outcome.scan.refusal.find(each.refusal), std::string::npos) << outcome.scan.refusal;
        // An empty frame log shows the refusal came before anything was sent, on the serial link
        // as well.
        EXPECT_TRUE(framesOf(sim).empty()) << each.name;
    }
}

TEST(ApplyOutcome, OnlyAnUploadTouchesTheProject) {
    AppState state;
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    test::ScriptedPrompt prompt;
    // applyOutcome's return says whether the project behind the document was changed.
    ProjectDocument document(product, state, prompt);
    // Every operation but Upload, even one that ended Done, leaves the project and its dirty flag
    // alone.
    for (const GatewayOperation operation : {GatewayOperation::Download, GatewayOperation::Verify,
                                             GatewayOperation::Restore, GatewayOperation::DiagnoseUpload,
                                             GatewayOperation::Scan}) {
        OperationOutcome outcome;
        outcome.operation = operation;
        outcome.end = {TransferEnd::Done, ResultCode::Success, false};
        EXPECT_FALSE(applyOutcome(outcome, document, state)) << operationName(operation);
        EXPECT_FALSE(state.projectDirty) << operationName(operation);
    }
    OperationOutcome upload;
    upload.operation = GatewayOperation::Upload;
    upload.end = {TransferEnd::Stopped, ResultCode::Stopped, false};
    // A stopped upload still returns true because the channels were already changed, yet it does
    // not mark the project dirty.
    EXPECT_TRUE(applyOutcome(upload, document, state)) << "a stopped upload changed the channels";
    EXPECT_FALSE(state.projectDirty);
    upload.end = {TransferEnd::Done, ResultCode::Success, false};
    // Only an upload that finished marks the project dirty.
    EXPECT_TRUE(applyOutcome(upload, document, state));
    EXPECT_TRUE(state.projectDirty);
    // A cancelled upload returns false even with a Success result code, so the result code alone
    // does not decide.
    upload.end = {TransferEnd::Cancelled, ResultCode::Success, false};
    EXPECT_FALSE(applyOutcome(upload, document, state));
}

} // namespace
} // namespace korvan
