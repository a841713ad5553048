/*
 * Runs a download and then an upload of the round-trip project against the simulator, over TCP or
 * a pseudo-terminal, with a recorder attached. The trace records must match the frames the
 * simulator received, in order, and every connection must be closed. The pcap written from the
 * records must hold the same frames and, on TCP, continuous sequence numbers per connection.
 * Further tests check that only an attached recorder records, that a refused connection leaves one
 * failed open, and that LinkTrace describes every shown row.
 */
#include "link/ConfigurationDownload.h"
#include "link/ConfigurationUpload.h"
#include "link/LinkTrace.h"
#include "link/SerialGatewayLink.h"
#include "link/TcpGatewayLink.h"
#include "link/TunnelFrame.h"
#include "model/CProductTarn.h"
#include "os/CaptureFile.h"
#include "os/TraceLog.h"
#include "support/CaptureReading.h"
#include "support/LinkProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatorRun.h"
#include "support/TempDir.h"

#include <map>
#include <memory>
#include <pcap/pcap.h>

namespace korvan {
namespace {

using Frames = std::vector<Bytes>;

// What the simulator received, as the client sent it: tunnel frames without their header.
Frames simulatorFrames(const test::SimulatorRun& run) {
    // simulator() is reached through const_cast because the run arrives as const.
    Frames frames;
    for (const sim::LoggedFrame& frame : const_cast<test::SimulatorRun&>(run).simulator().frames())
        frames.push_back(frame.bytes);
    return frames;
}

Bytes withoutTunnel(const os::TraceRecord& record, std::uint16_t configurationPort) {
    Bytes bytes(record.bytes.begin(), record.bytes.end());
    // Only TCP traffic to the configuration port carries the tunnel header. The min keeps a record
    // shorter than the header from being erased past its end.
    if (record.link == os::TraceLink::Tcp && record.remote.port == configurationPort)
        bytes.erase(bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(std::min(tunnelHeaderLength, bytes.size())));
    return bytes;
}

// A download and an upload of the round-trip project, recorded.
void recordRoundTrip(os::ExchangeRecorder& recorder, test::SimulatorRun& run, GatewayModel model,
                     bool serial) {
    // Records only while this attachment lives. It outlasts both link blocks below, so their
    // closes are recorded too.
    const os::RecorderAttachment attached(&recorder);
    // Each phase opens its own link.
    auto makeLink = [&]() -> std::unique_ptr<GatewayLink> {
        if (serial)
            return std::make_unique<SerialGatewayLink>(run.ptyPath());
        return std::make_unique<TcpGatewayLink>(run.settings());
    };
    CProductTarn original;
    original.build(model);
    test::fillRoundTripProject(original);
    test::keepGatewayAddress(original, run);
    test::ScriptedPrompt prompt;
    {
        // The link closes at the end of this block, before the upload opens another.
        auto link = makeLink();
        EXPECT_EQ(link->open(), ResultCode::Success);
        ConfigurationDownload download(original, *link, prompt);
        EXPECT_EQ(download.downloadAll().code, ResultCode::Success);
    }
    CProductTarn uploaded;
    // Built empty from the same model; the upload fills it.
    uploaded.build(model);
    {
        auto link = makeLink();
        EXPECT_EQ(link->open(), ResultCode::Success);
        ConfigurationUpload upload(uploaded, *link, prompt);
        EXPECT_EQ(upload.uploadAll().code, ResultCode::Success);
    }
}

class TracedRoundTrip : public testing::TestWithParam<bool> {};

TEST_P(TracedRoundTrip, RecordsAndCapturesEveryFrameInOrder) {
    const bool serial = GetParam();
    // The serial run uses the RTU model over a pseudo-terminal; the TCP run uses the TCP model.
    const GatewayModel model = serial ? GatewayModel::Vela3hRtu : GatewayModel::Vela3hTcp;
    sim::SimOptions options;
    options.model = model;
    options.pseudoTerminal = serial;
    test::SimulatorRun run(options);
    os::TraceLog log;
    recordRoundTrip(log, run, model, serial);
    const auto records = log.take();
    const std::uint16_t configurationPort = run.settings().configurationPort;

    // Every frame sent is one the simulator received, in the same order; every connection
    // opened is closed, and on TCP the exchange's time-out is the one in force.
    Frames sent;
    // Kept per connection id: +1 on open and -1 on close. Any nonzero balance means a connection
    // was left open or closed twice.
    std::map<std::uint64_t, int> open;
    for (const os::KeptTraceRecord& record : records) {
        EXPECT_EQ(record.link, serial ? os::TraceLink::Serial : os::TraceLink::Tcp);
        // Sent frames, stripped of their tunnel header, to compare with what the simulator logged.
        if (record.step == os::TraceStep::Send)
            sent.push_back(withoutTunnel(record.view(), configurationPort));
        if (record.step == os::TraceStep::Open)
            ++open[record.connection];
        if (record.step == os::TraceStep::Close)
            --open[record.connection];
        if (serial) {
            EXPECT_EQ(record.device, run.ptyPath());
        } else {
            EXPECT_EQ(os::addressText(record.remote.address), "127.0.0.1");
            EXPECT_TRUE(record.remote.port == configurationPort ||
                        record.remote.port == run.settings().managementPort);
            EXPECT_NE(record.local.port, 0);
            if (record.step == os::TraceStep::Receive) {
                // Receives wait either 1000 or 3000 ms.
                EXPECT_TRUE(record.timeoutMs == 1000 || record.timeoutMs == 3000) << record.timeoutMs;
            }
        }
    }
    for (const auto& [connection, balance] : open)
        EXPECT_EQ(balance, 0) << "connection " << connection;
    // Waits until the simulator has logged as many frames as were sent before comparing.
    ASSERT_TRUE(run.waitForFrames(sent.size()));
    EXPECT_EQ(sent, simulatorFrames(run));
    EXPECT_GT(sent.size(), 10u);

    // The capture holds the same frames in the same order, each TCP connection complete.
    const test::TempDir folder;
    const std::string path = folder.path() + "/trace.pcap";
    // An empty string means the capture was written.
    ASSERT_EQ(os::writeCaptureFile(path, records), "");
    const test::Capture capture = test::readCapture(path);
    ASSERT_EQ(capture.error, "");
    EXPECT_EQ(capture.linkType, serial ? DLT_WIRESHARK_UPPER_PDU : DLT_IPV4);
    Frames captured;
    // The sequence number each client connection should use next.
    std::map<std::uint16_t, std::uint32_t> nextSequence; // per local port
    int handshakes = 0;
    int closes = 0;
    for (const test::CapturedPacket& packet : capture.packets) {
        if (serial) {
            ASSERT_EQ(packet.kind, test::CapturedPacket::Kind::Serial);
            EXPECT_EQ(packet.dissector, os::captureDissectorName);
            // On serial, the client's own frames are the packets not received.
            if (!packet.received)
                captured.push_back(packet.payload);
            continue;
        }
        ASSERT_EQ(packet.kind, test::CapturedPacket::Kind::Tcp);
        // Client packets go to one of the two gateway ports; packets from the gateway are skipped.
        const bool fromClient = packet.destinationPort == configurationPort ||
                                packet.destinationPort == run.settings().managementPort;
        if (!fromClient)
            continue;
        // SYN (0x02) and FIN (0x01) each use up one sequence number. A SYN at 100 means data
        // starts at 101; 20 bytes of data take it to 121, and a FIN there moves it to 122.
        if ((packet.tcpFlags & 0x02) != 0) {
            ++handshakes;
            nextSequence[packet.sourcePort] = packet.sequence + 1;
            continue;
        }
        // A gap or an overlap here means a segment was lost or repeated in the capture.
        EXPECT_EQ(packet.sequence, nextSequence[packet.sourcePort]);
        nextSequence[packet.sourcePort] += static_cast<std::uint32_t>(packet.payload.size());
        if ((packet.tcpFlags & 0x01) != 0) {
            ++closes;
            nextSequence[packet.sourcePort] += 1;
        }
        // Bare acknowledgements carry no frame.
        if (!packet.payload.empty()) {
            Bytes payload = packet.payload;
            // The same stripping as withoutTunnel, applied to configuration-port traffic only.
            if (packet.destinationPort == configurationPort)
                payload.erase(payload.begin(),
                              payload.begin() + static_cast<std::ptrdiff_t>(tunnelHeaderLength));
            captured.push_back(payload);
        }
    }
    EXPECT_EQ(captured, sent);
    if (!serial) {
        EXPECT_GT(handshakes, 0);
        // Every connection opened with a SYN must also be closed with a FIN.
        EXPECT_EQ(handshakes, closes);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TracedRoundTrip, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "OverPty" : "OverTcp";
                         });

// The simulator refuses every connection. Of three attempts, only the middle one runs with a
// recorder attached.
TEST(TracedExchange, NothingIsRecordedWithoutARecorderAndARefusalIsRecorded) {
    sim::SimOptions options;
    options.faults.refuseConnections = true;
    test::SimulatorRun run(options);
    os::TraceLog log;
    {
        TcpGatewayLink link(run.settings());
        LinkRequest request;
        request.frame = {0x43, 0x01, 0x00, 0x44};
        // 15 is the answer length the table tests give for a channel frame.
        request.tcpAnswerLength = 15;
        EXPECT_EQ(link.exchange(request).failure, LinkFailure::Connect);
        {
            const os::RecorderAttachment attached(&log);
            EXPECT_EQ(link.exchange(request).failure, LinkFailure::Connect);
        }
        EXPECT_EQ(link.exchange(request).failure, LinkFailure::Connect);
    }
    const auto records = log.take();
    // Only the attached attempt recorded anything, as a single failed open.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].step, os::TraceStep::Open);
    EXPECT_EQ(records[0].result, os::TraceResult::Failed);
    EXPECT_EQ(records[0].remote.port, run.settings().configurationPort);
    // The open's time-out is the connect limit.
    EXPECT_EQ(records[0].timeoutMs, run.settings().connectLimitMs);
}

// LinkTrace serves as the recorder here and turns the records into rows with descriptions.
TEST(LinkTraceRows, DescribeEveryFrameOfARoundTripAndARefusal) {
    sim::SimOptions options;
    test::SimulatorRun run(options);
    LinkTrace trace;
    recordRoundTrip(trace, run, GatewayModel::Vela3hTcp, false);
    const auto rows = trace.takeRows();
    std::vector<std::string> shown;
    std::size_t hidden = 0;
    for (const TraceRow& row : rows) {
        // Hidden rows are kept for the capture but are not listed.
        if (!row.shown) {
            ++hidden;
            continue;
        }
        EXPECT_FALSE(row.description.checkFailed()) << traceRowText(row);
        EXPECT_EQ(row.link, "TCP");
        EXPECT_EQ(row.endpoint.rfind("127.0.0.1:", 0), 0u);
        // Requests and answers alternate: every request here is answered.
        EXPECT_EQ(row.toGateway, shown.size() % 2 == 0) << traceRowText(row);
        shown.push_back(row.description.text);
    }
    EXPECT_GT(hidden, 0u); // the connections' opening and closing, for the capture
    ASSERT_GE(shown.size(), 4u);
    // rfind(prefix, 0) == 0 tests whether the text starts with the prefix.
    EXPECT_EQ(shown[0].rfind("network parameters write, Manually Assign, IP 127.0.0.1", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "network parameters written");
    EXPECT_EQ(shown[2].rfind("channel frame 'C', channel 1, mode ", 0), 0u) << shown[2];
    EXPECT_EQ(shown[3], "channel frame acknowledged, channel 1");
    // takeRows hands over the rows and leaves the trace empty.
    EXPECT_TRUE(trace.takeRows().empty());

    sim::SimOptions refusing;
    refusing.faults.refuseConnections = true;
    test::SimulatorRun refused(refusing);
    {
        const os::RecorderAttachment attached(&trace);
        TcpGatewayLink link(refused.settings());
        LinkRequest request;
        request.frame = {0x43, 0x01, 0x00, 0x44};
        request.tcpAnswerLength = 15;
        EXPECT_EQ(link.exchange(request).failure, LinkFailure::Connect);
    }
    const auto failed = trace.takeRows();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].shown);
    // The refusal shows as one row, with the 3000 ms limit in brackets.
    EXPECT_EQ(failed[0].description.line(), "no connection [refused or unreachable within 3000 ms]");
}

} // namespace
} // namespace korvan
