// The loop check as one of the session's operations, against vela-sim run in-process on
// loopback: run through the operations' entry point, its exchanges reach a recorder as the
// Link Trace takes them, and a trace's summary counts what a report states.
#include "app/AppState.h"
#include "app/ReportTrace.h"
#include "app/StartSequence.h"
#include "link/ConfigurationDownload.h"
#include "link/GatewayLink.h"
#include "link/LinkTrace.h"
#include "model/COrlaItem.h"
#include "model/CProductTarn.h"
#include "model/CProfilebus.h"
#include "model/CommandItems.h"
#include "os/TraceLog.h"
#include "session/CommissioningReadings.h"
#include "session/GatewayOperation.h"
#include "session/GatewayTarget.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// One device on Channel1 at address 0 whose command 3 the gateway's Modbus side carries with
// the float's words swapped.
sim::SimOptions miswiredGateway() {
    sim::SimOptions options;
    options.model = GatewayModel::Vela3hTcp;
    options.lifetimeMs = 50000;
    sim::SimulatedDevice device;
    device.tag = "TT-101";
    device.pv = {23.5f, 32};
    device.sv = {1.25f, 7};
    device.current = 12;
    device.percent = 50;
    device.miswire = sim::SimulatedDevice::Miswire{3, 5, sim::SimulatedDevice::Miswire::Fault::SwapWords};
    options.devices = sim::DeviceSet{{{1, 0}, device}};
    options.timeScale = 1000;
    return options;
}

class LoopCheckOperation : public testing::Test {
protected:
    void SetUp() override {
        startProduct(state_, product_, GatewayModel::Vela3hTcp);
        ASSERT_TRUE(
            loadModelTemplate(product_, state_, prompt_, std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini"));
        product_.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
        target_.model = GatewayModel::Vela3hTcp;
        target_.linkKind = LinkKind::Ethernet;
        target_.ethernet = run_.settings();
        const std::unique_ptr<GatewayLink> link = makeLink(target_);
        ASSERT_EQ(link->open(), ResultCode::Success);
        prompt_.answerNext(Answer::No); // no remote reset
        ConfigurationDownload download(product_, *link, prompt_);
        ASSERT_EQ(download.downloadAll().code, ResultCode::Success);
        link->close();
    }

    // The check through the entry point, again until the gateway has polled the device.
    OperationOutcome checkUntilPolled(const OperationRequest& request) {
        OperationOutcome outcome;
        for (int attempt = 0; attempt < 10; ++attempt) {
            OperationRequest again = request;
            if (request.loopCheck.plan)
                again.loopCheck.plan =
                    std::make_shared<LoopCheckPlan>(planLoopCheck(product_, request.loopCheck.options));
            const std::unique_ptr<GatewayLink> link = makeLink(target_);
            outcome = runOperation(*link, prompt_, again);
            for (const LoopCheckRow& row : outcome.loopCheck.rows)
                if (row.finding.cause.find("CDAB") != std::string::npos)
                    return outcome;
        }
        return outcome;
    }

    test::SimulatorRun run_{miswiredGateway()};
    AppState state_;
    CProductTarn product_;
    test::ScriptedPrompt prompt_;
    GatewayTarget target_;
};

TEST_F(LoopCheckOperation, RunsThroughTheEntryPointAndNamesTheMiswiredValue) {
    OperationRequest request;
    request.operation = GatewayOperation::LoopCheck;
    request.product = &product_;
    request.loopCheck.modbus = modbusLineOf(target_, product_.networkBus());
    os::TraceLog log;
    OperationOutcome outcome;
    {
        const os::RecorderAttachment attached(&log);
        outcome = checkUntilPolled(request);
    }
    EXPECT_EQ(outcome.operation, GatewayOperation::LoopCheck);
    EXPECT_TRUE(outcome.done());
    ASSERT_EQ(outcome.loopCheck.rows.size(), 9u);
    EXPECT_EQ(outcome.loopCheck.count(LoopResult::Differs), 1);
    EXPECT_EQ(outcome.loopCheck.count(LoopResult::Pass), 8);

    // Both sides' exchanges were recorded: the configuration link's tunnel and the PLC's
    // Modbus reads, each described for what it is, and none failing a check.
    LinkTrace trace;
    const std::vector<os::KeptTraceRecord> records = log.take();
    for (const os::KeptTraceRecord& record : records)
        trace.record(record.view());
    int modbus = 0;
    int tunnel = 0;
    for (const TraceRow& row : trace.takeRows()) {
        if (!row.shown)
            continue;
        EXPECT_FALSE(row.description.checkFailed()) << row.description.line();
        if (row.description.text.rfind("Modbus read holding registers", 0) == 0)
            ++modbus;
        else if (row.toGateway)
            ++tunnel;
    }
    EXPECT_GT(modbus, 0);
    EXPECT_GT(tunnel, 0);
    const TraceSummary summary = summarizeTrace(std::span<const os::KeptTraceRecord>(records));
    EXPECT_EQ(summary.exchanges, modbus + tunnel);
    EXPECT_EQ(summary.failedChecks, 0);
}

// The window's form: the plan made beforehand, no product handed to the worker, one device.
TEST_F(LoopCheckOperation, TakesAPlanMadeBeforehand) {
    OperationRequest request;
    request.operation = GatewayOperation::LoopCheck;
    request.loopCheck.options.device = std::pair<int, std::uint32_t>{0, 0};
    request.loopCheck.plan =
        std::make_shared<LoopCheckPlan>(planLoopCheck(product_, request.loopCheck.options));
    request.loopCheck.modbus = modbusLineOf(target_, product_.networkBus());
    const OperationOutcome outcome = checkUntilPolled(request);
    EXPECT_TRUE(outcome.done());
    EXPECT_EQ(outcome.loopCheck.rows.size(), 9u);
    EXPECT_EQ(outcome.loopCheck.count(LoopResult::Differs), 1);
}

TEST_F(LoopCheckOperation, AStopEndsItAsStopped) {
    OperationRequest request;
    request.operation = GatewayOperation::LoopCheck;
    request.product = &product_;
    request.loopCheck.modbus = modbusLineOf(target_, product_.networkBus());
    std::stop_source stop;
    stop.request_stop();
    const std::unique_ptr<GatewayLink> link = makeLink(target_);
    const OperationOutcome outcome =
        runOperation(*link, prompt_, request, OperationContext(stop.get_token()));
    EXPECT_EQ(outcome.end.end, TransferEnd::Stopped);
    EXPECT_TRUE(outcome.loopCheck.stopped);
    EXPECT_TRUE(outcome.loopCheck.rows.empty());
}

// What the report reads besides the loop check: the verify through the entry point and every
// channel's Diagnose counters; a silent gateway is unreadable, after one time-out.
TEST_F(LoopCheckOperation, ReadsWhetherTheGatewayHoldsTheProjectAndItsCounters) {
    {
        const std::unique_ptr<GatewayLink> link = makeLink(target_);
        const CommissioningReadings readings = readCommissioningFacts(*link, prompt_, product_);
        EXPECT_EQ(readings.gateway.holds, ReportGateway::Holds::Yes);
        ASSERT_EQ(readings.diagnosis.size(), 3u);
        for (const ChannelDiagnosis& channel : readings.diagnosis) {
            EXPECT_TRUE(channel.problem.empty()) << channel.channel;
            EXPECT_FALSE(channel.counters.empty()) << channel.channel;
        }
    }
    product_.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.2");
    {
        const std::unique_ptr<GatewayLink> link = makeLink(target_);
        const CommissioningReadings readings = readCommissioningFacts(*link, prompt_, product_);
        EXPECT_EQ(readings.gateway.holds, ReportGateway::Holds::No);
        ASSERT_EQ(readings.gateway.differences.size(), 1u);
        EXPECT_EQ(readings.gateway.differences[0][2], "127.0.0.1");
    }
    run_.halt();
    {
        const std::unique_ptr<GatewayLink> link = makeLink(target_);
        const CommissioningReadings readings = readCommissioningFacts(*link, prompt_, product_);
        EXPECT_EQ(readings.gateway.holds, ReportGateway::Holds::Unreadable);
        EXPECT_FALSE(readings.gateway.problem.empty());
        EXPECT_TRUE(readings.diagnosis.empty());
    }
}

// A summary counts the frames sent and the rows whose checks failed, whatever the port.
TEST(TraceSummary, CountsExchangesAndFailedChecks) {
    const auto tcp = [](os::TraceStep step, std::uint64_t connection, std::vector<std::uint8_t> bytes) {
        os::KeptTraceRecord record;
        record.link = os::TraceLink::Tcp;
        record.step = step;
        record.connection = connection;
        record.remote = {0x7F000001, 502};
        record.bytes = std::move(bytes);
        record.modbus = true;
        return record;
    };
    const std::vector<os::KeptTraceRecord> records = {
        // A Modbus read of 12 registers from 0 and its answer (24 bytes).
        tcp(os::TraceStep::Send, 1, {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 12}),
        tcp(os::TraceStep::Receive, 1,
            [] {
                std::vector<std::uint8_t> answer{0, 1, 0, 0, 0, 27, 1, 3, 24};
                answer.resize(9 + 24);
                return answer;
            }()),
        // The same read answered with a length that does not fit and another transaction.
        tcp(os::TraceStep::Send, 2, {0, 2, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1}),
        tcp(os::TraceStep::Receive, 2, {0, 9, 0, 0, 0, 9, 1, 3, 2, 0, 7}),
        // An exception answer is an answer, not a failed check.
        tcp(os::TraceStep::Send, 3, {0, 3, 0, 0, 0, 6, 1, 3, 0x10, 0, 0, 1}),
        tcp(os::TraceStep::Receive, 3, {0, 3, 0, 0, 0, 3, 1, 0x83, 2}),
    };
    LinkTrace trace;
    for (const os::KeptTraceRecord& record : records)
        trace.record(record.view());
    const std::vector<TraceRow> rows = trace.takeRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].description.line(), "Modbus read holding registers 0-11, unit 1");
    EXPECT_EQ(rows[1].description.line(), "Modbus answer, 12 registers, unit 1");
    EXPECT_EQ(rows[3].description.line(),
              "Modbus answer, 1 register, unit 1 [length 9, expected 5] [answer to transaction 2 expected]");
    EXPECT_EQ(rows[5].description.line(), "Modbus exception to function 03: illegal data address, unit 1");
    const TraceSummary summary = summarizeTrace(std::span<const os::KeptTraceRecord>(records));
    EXPECT_EQ(summary.exchanges, 3);
    EXPECT_EQ(summary.failedChecks, 1);
}

// A Modbus master's frames on a serial line are read as Modbus RTU, their CRC checked.
TEST(TraceSummary, ReadsModbusRtuAndChecksItsCrc) {
    const auto serial = [](os::TraceStep step, std::vector<std::uint8_t> bytes) {
        os::KeptTraceRecord record;
        record.link = os::TraceLink::Serial;
        record.step = step;
        record.connection = 7;
        record.device = "/dev/ttyUSB1";
        record.bytes = std::move(bytes);
        record.modbus = true;
        return record;
    };
    // Slave 1, function 3, 2 registers from 0: CRC C4 0B.
    const std::vector<os::KeptTraceRecord> records = {
        serial(os::TraceStep::Send, {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B}),
        serial(os::TraceStep::Receive, {0x01, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00}),
    };
    LinkTrace trace;
    for (const os::KeptTraceRecord& record : records)
        trace.record(record.view());
    const std::vector<TraceRow> rows = trace.takeRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].description.line(), "Modbus read holding registers 0-1, slave 1");
    EXPECT_EQ(rows[1].description.line(), "Modbus answer, 2 registers, slave 1 [CRC 0000, expected 322A]");
    const TraceSummary summary = summarizeTrace(std::span<const os::KeptTraceRecord>(records));
    EXPECT_EQ(summary.exchanges, 1);
    EXPECT_EQ(summary.failedChecks, 1);
}

} // namespace
} // namespace korvan
