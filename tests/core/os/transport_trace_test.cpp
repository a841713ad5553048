/*
 * Checks TransportTrace, which turns one link's steps into records for the attached recorder.
 * receiveResult and stepResult choose the result; begin or beginWithOpening starts a trace only
 * while a recorder is attached. record and recordWith then add steps that carry the link, the
 * connection number, the ends or device, and the bytes. Calling end, or an opening that failed,
 * stops all further recording.
 */
#include "KeptRecords.h"
#include "os/TransportTrace.h"

#include <array>
#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(TransportTrace, AReceiveIsTimedOutShortOrWhole) {
    struct Case {
        std::size_t received;
        std::size_t wanted;
        os::TraceResult result;
    };
    // Nothing received is a time-out even when nothing was wanted; otherwise fewer than wanted is
    // Short, and as many or more is Ok, so 3 of 0 is Ok.
    const Case cases[] = {
        {0, 8, os::TraceResult::TimedOut}, {0, 0, os::TraceResult::TimedOut}, {1, 8, os::TraceResult::Short},
        {7, 8, os::TraceResult::Short},    {8, 8, os::TraceResult::Ok},       {12, 8, os::TraceResult::Ok},
        {3, 0, os::TraceResult::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::receiveResult(c.received, c.wanted), c.result) << c.received << " of " << c.wanted;
    EXPECT_EQ(os::stepResult(true), os::TraceResult::Ok);
    EXPECT_EQ(os::stepResult(false), os::TraceResult::Failed);
}

TEST(TransportTrace, NothingIsRecordedWithoutARecorderOrBeforeTheTraceBegins) {
    os::TransportTrace trace(os::TraceLink::Tcp);
    // With no recorder, begin returns false and the trace stays inactive.
    EXPECT_FALSE(trace.begin()); // no recorder attached
    EXPECT_FALSE(trace.active());

    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    // Attaching a recorder does not start a trace that has not begun, so this step is dropped.
    trace.record(os::TraceStep::Send, os::TraceResult::Ok, 0);
    EXPECT_TRUE(kept.records().empty());
    ASSERT_TRUE(trace.begin());
    trace.end();
    // After end, steps are dropped again, even with a recorder still attached.
    trace.record(os::TraceStep::Close, os::TraceResult::Ok, 0);
    EXPECT_TRUE(kept.records().empty());
}

TEST(TransportTrace, RecordsCarryTheLinkNumberEndsAndBytes) {
    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    os::TransportTrace udp(os::TraceLink::Udp);
    // The ends set here are copied into each later record; the remote end is left empty.
    udp.setEnds({0x7F000001, 40000}, {});
    udp.beginWithOpening(os::TraceResult::Ok, 250);
    const std::array<std::uint8_t, 3> bytes{0x01, 0x02, 0x03};
    // recordWith gives its own far end to this record only; the next plain record goes back to the
    // trace's empty remote.
    udp.recordWith({0x7F000001, 502}, os::TraceStep::Send, os::TraceResult::Ok, 0, bytes);
    udp.record(os::TraceStep::Receive, os::TraceResult::TimedOut, 250);

    // A second trace takes a connection number of its own, as the last check shows.
    os::TransportTrace serial(os::TraceLink::Serial);
    serial.setDevice("/dev/pts/7");
    serial.beginWithOpening(os::TraceResult::Ok, 0);

    const std::vector<os::KeptTraceRecord> records = kept.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].link, os::TraceLink::Udp);
    EXPECT_EQ(records[0].step, os::TraceStep::Open);
    EXPECT_EQ(records[0].timeoutMs, 250);
    EXPECT_EQ(records[0].local, (os::TraceEndpoint{0x7F000001, 40000}));
    EXPECT_EQ(records[0].remote, os::TraceEndpoint{});
    EXPECT_EQ(records[1].remote, (os::TraceEndpoint{0x7F000001, 502}));
    EXPECT_EQ(records[1].bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(records[2].remote, os::TraceEndpoint{}); // the socket's own far end: none
    EXPECT_EQ(records[2].result, os::TraceResult::TimedOut);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(records[i].connection, records[0].connection);
    EXPECT_EQ(records[3].link, os::TraceLink::Serial);
    EXPECT_EQ(records[3].device, "/dev/pts/7");
    EXPECT_NE(records[3].connection, records[0].connection);
}

TEST(TransportTrace, AFailedOpeningIsRecordedAndEndsTheTrace) {
    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    os::TransportTrace tcp(os::TraceLink::Tcp);
    // The failed opening is still recorded, but it leaves the trace inactive, so the Close that
    // follows is dropped.
    tcp.beginWithOpening(os::TraceResult::Failed, 3000);
    EXPECT_FALSE(tcp.active());
    tcp.record(os::TraceStep::Close, os::TraceResult::Ok, 0);
    const std::vector<os::KeptTraceRecord> records = kept.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].step, os::TraceStep::Open);
    EXPECT_EQ(records[0].result, os::TraceResult::Failed);
    EXPECT_EQ(records[0].timeoutMs, 3000);
}

} // namespace
} // namespace korvan
