/*
 * Checks that RecorderAttachment objects make a stack of recorders, where attachedRecorder gives
 * the newest one still alive, on one thread and on several. It also checks that
 * nextTraceConnection hands out rising numbers, and that addressText prints a 32-bit address in
 * dotted form with its highest byte first.
 */
#include "KeptRecords.h"
#include "os/ExchangeRecorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace korvan {
namespace {

TEST(RecorderAttachment, TheNewestLiveAttachmentIsTheAttachedOneWhateverOrderTheyEndIn) {
    test::KeptRecords first;
    test::KeptRecords second;
    test::KeptRecords third;
    // The test begins from nothing attached, so it relies on no earlier test leaving an attachment
    // alive.
    ASSERT_EQ(os::attachedRecorder(), nullptr);
    {
        // unique_ptr lets each attachment end at a chosen moment instead of at the end of the
        // block.
        auto a = std::make_unique<os::RecorderAttachment>(&first);
        auto b = std::make_unique<os::RecorderAttachment>(&second);
        auto c = std::make_unique<os::RecorderAttachment>(&third);
        EXPECT_EQ(os::attachedRecorder(), &third);
        // The oldest ends first: the newest stays attached.
        a.reset();
        EXPECT_EQ(os::attachedRecorder(), &third);
        // The newest ends: the one before it comes back, not the one that ended first.
        c.reset();
        EXPECT_EQ(os::attachedRecorder(), &second);
        b.reset();
        EXPECT_EQ(os::attachedRecorder(), nullptr);
    }
    {
        // One in the middle ends: nothing changes until the newest ends.
        std::optional<os::RecorderAttachment> a(std::in_place, &first);
        std::optional<os::RecorderAttachment> b(std::in_place, &second);
        std::optional<os::RecorderAttachment> c(std::in_place, &third);
        // Ending the middle one leaves the newest attached; later, first and not second comes
        // back, so an ended attachment is taken out of the stack, not just passed over.
        b.reset();
        EXPECT_EQ(os::attachedRecorder(), &third);
        c.reset();
        EXPECT_EQ(os::attachedRecorder(), &first);
        a.reset();
    }
    EXPECT_EQ(os::attachedRecorder(), nullptr);
}

TEST(RecorderAttachment, AttachmentsMadeAndEndedOnSeveralThreadsLeaveNothingAttached) {
    test::KeptRecords kept;
    test::KeptRecords others[4];
    {
        // This one lives through the whole threaded part, while each thread makes and ends 200
        // brief ones.
        const os::RecorderAttachment lasting(&kept);
        std::vector<std::thread> threads;
        for (test::KeptRecords& other : others)
            threads.emplace_back([&other] {
                for (int i = 0; i < 200; ++i) {
                    const os::RecorderAttachment brief(&other);
                    // Only non-null is checked, because which thread's attachment is newest
                    // depends on how the threads interleave.
                    EXPECT_NE(os::attachedRecorder(), nullptr);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        // After every thread is joined, all brief attachments are gone and the lasting one is
        // attached again.
        EXPECT_EQ(os::attachedRecorder(), &kept);
    }
    EXPECT_EQ(os::attachedRecorder(), nullptr);
}

TEST(ExchangeRecorder, ConnectionNumbersAreNewEachTimeAndAddressesDotted) {
    const std::uint64_t one = os::nextTraceConnection();
    const std::uint64_t two = os::nextTraceConnection();
    // Zero is never given out as a connection number.
    EXPECT_NE(one, 0u);
    EXPECT_GT(two, one);
    EXPECT_EQ(os::addressText(0x7F000001), "127.0.0.1");
    // The hex bytes C0, A8, FE and 0A are 192, 168, 254 and 10, printed in that order.
    EXPECT_EQ(os::addressText(0xC0A8FE0A), "192.168.254.10");
    EXPECT_EQ(os::addressText(0), "0.0.0.0");
    EXPECT_EQ(os::addressText(0xFFFFFFFF), "255.255.255.255");
}

} // namespace
} // namespace korvan
