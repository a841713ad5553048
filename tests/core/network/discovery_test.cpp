/*
 * Tests the gateway search against a local simulator or scripted answerers on loopback. It covers
 * decoding of a raw search answer, the search at a fixed address, the timer-driven search that
 * ticks until an answer or a limit, repeated answers from one address, row clicks and sign-in
 * checks, stops requested from another thread, and the dialog that chooses between a fixed address
 * and a search. GatewaySearch is driven by open() and then tick(0) calls, each returning whether
 * timer 0 still runs. Records, status text, progress, result and button states are read back
 * afterwards.
 */
#include "app/AppState.h"
#include "network/CEquipment.h"
#include "network/EthernetConfiguration.h"
#include "network/GatewaySearch.h"
#include "support/ScriptedPrompt.h"
#include "support/SearchAnswerer.h"
#include "support/SimulatorRun.h"
#include "support/StopFromAnotherThread.h"

#include <chrono>
#include <thread>

namespace korvan {
namespace {

// Builds a 68-byte answer with a few bytes set and checks the decoded record. The third argument
// decides whether the number is padded to two characters, so 1 becomes " 1" while 12 stays "12",
// and without padding 1 is "1".
TEST(Discovery, AnswerFieldsAndWhatIsIgnored) {
    Bytes answer(68, 0);
    answer[3] = 3;
    answer[10] = 0xF0;
    answer[11] = 0x3C;
    answer[25] = 1;
    answer[27] = 5;
    const Bytes mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::copy(mac.begin(), mac.end(), answer.begin() + 28);
    const Bytes ip{0xC0, 0xA8, 0x00, 0x0A};
    std::copy(ip.begin(), ip.end(), answer.begin() + 36);
    answer[67] = 1;
    const auto record = decodeSearchAnswer(answer, 1, true);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->number, " 1");
    EXPECT_EQ(record->model, "Vela-1H-TCP");
    EXPECT_EQ(record->ipAddress, "192.168.0.10");
    EXPECT_EQ(record->macAddress, "00-1a-2b-3c-4d-5e");
    EXPECT_EQ(record->firmwareVersion, "1.5");
    EXPECT_EQ(record->state, "Allows remote configuration");
    EXPECT_EQ(decodeSearchAnswer(answer, 12, true)->number, "12");
    EXPECT_EQ(decodeSearchAnswer(answer, 1, false)->number, "1");

    // A short answer is read as far as it goes, never past its end.
    const Bytes shortAnswer(answer.begin(), answer.begin() + 16);
    EXPECT_EQ(decodeSearchAnswer(shortAnswer, 1, true)->ipAddress, "0.0.0.0");
    EXPECT_EQ(decodeSearchAnswer(shortAnswer, 1, true)->state, "Disable remote configuration");
    // With the flag true, fifteen bytes are too few; with it false, four bytes are enough.
    EXPECT_FALSE(decodeSearchAnswer(std::span(answer).first(15), 1, true));
    EXPECT_TRUE(decodeSearchAnswer(std::span(answer).first(4), 1, false));
    // Changing byte 3 from 3 to 5 makes the same answer rejected.
    answer[3] = 5;
    EXPECT_FALSE(decodeSearchAnswer(answer, 1, false));
}

// Only the model is set; every other simulator option keeps its default.
sim::SimOptions searchSim(GatewayModel model) {
    sim::SimOptions options;
    options.model = model;
    return options;
}

// With a fixed address the search completes inside open() with no timer left running, and sign-in
// stays off until a row is clicked.
TEST(Discovery, FixedAddressAsksOnceAndCompletes) {
    test::SimulatorRun run(searchSim(GatewayModel::Vela3hTcp));
    SearchSettings settings;
    settings.port = run.simulator().searchPort();
    settings.localAddresses = [] { return std::vector<std::string>{}; };
    GatewaySearch search(settings);
    AppState state;
    state.model = GatewayModel::Vela1hTcp;
    state.directAddress = true;
    state.gatewayIp = "127.0.0.1";
    search.open(state.directAddress, state.gatewayIp);
    EXPECT_FALSE(search.anyTimerRunning());
    EXPECT_EQ(search.statusText(), "Search completed");
    ASSERT_EQ(search.shownRecords().size(), 1u);
    EXPECT_EQ(search.shownRecords()[0].number, "1");
    EXPECT_EQ(search.shownRecords()[0].model, "Vela-3H-TCP");
    EXPECT_EQ(run.letters("udp"), std::string("\0", 1));
    EXPECT_FALSE(search.signInEnabled());

    // The gateway IP is cleared first, so the click is seen to fill it from the row.
    state.gatewayIp.clear();
    search.clickRow(0, state.gatewayIp);
    EXPECT_EQ(state.gatewayIp, "127.0.0.1");
    test::ScriptedPrompt prompt;
    // The answering simulator runs a 3H model while the state names a 1H model, so sign-in fails
    // with one message; once the models match it succeeds.
    EXPECT_FALSE(search.signIn(state.model, prompt));
    EXPECT_EQ(prompt.shown,
              std::vector<std::string>{
                  "The selected device is inconsistent with the software protocol, please re select!"});
    state.model = GatewayModel::Vela3hTcp;
    EXPECT_TRUE(search.signIn(state.model, prompt));
}

// The timer-driven search, run on loopback: the local address and the destination are both
// 127.0.0.1, so nothing leaves the computer.
TEST(Discovery, TimerSearchStopsAtTheFirstAnswerOrAfterFiveTicksPerAddress) {
    test::SimulatorRun run(searchSim(GatewayModel::Vela1hTcp));
    // One pass targets the search port, where the simulator answers, and one targets the
    // configuration port, where no answer comes.
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening);
        SearchSettings settings;
        settings.port = listening ? run.simulator().searchPort() : run.simulator().configurationPort();
        settings.broadcastAddress = "127.0.0.1";
        settings.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        GatewaySearch search(settings);
        AppState state;
        search.open(state.directAddress, state.gatewayIp);
        // open() sends the first request and starts timer 0, and refresh stays off while the timer
        // runs.
        ASSERT_TRUE(search.timerRunning(0));
        EXPECT_FALSE(search.refreshEnabled());
        // The first request went out with open(); its answer is in before the first tick,
        // as it is when the dialog's timer ticks 300 ms later.
        if (listening) {
            ASSERT_TRUE(run.waitForSearchAnswers(1));
        }
        int ticks = 0;
        // The cap of 20 keeps a search that never stops from hanging the test. An answered search
        // stops on the first tick, leaving ticks at 0. An unanswered one keeps running for five
        // ticks with its one local address, then stops.
        while (search.tick(0) && ticks < 20)
            ++ticks;
        EXPECT_EQ(search.statusText(), "Search completed");
        EXPECT_EQ(search.progress(), 100);
        EXPECT_TRUE(search.refreshEnabled());
        EXPECT_EQ(search.shownRecords().size(), listening ? 1u : 0u);
        EXPECT_EQ(ticks, listening ? 0 : 5);
    }
}

// The address shown and signed in to is the one the answer names; where the answer came from
// is kept beside it, so that a device naming another address than its own is noticed.
TEST(Discovery, AnAnswerNamingAnotherAddressKeepsWhereItCameFrom) {
    test::SearchAnswerer other(test::searchAnswerNaming({127, 0, 0, 2}));
    test::SearchAnswerer honest(test::searchAnswerNaming({127, 0, 0, 1}));
    ASSERT_TRUE(other.started() && honest.started());
    // Each answerer is tried both with a fixed address and with the timer search.
    for (const bool direct : {true, false}) {
        for (const test::SearchAnswerer* answerer : {&other, &honest}) {
            SCOPED_TRACE(std::string(direct ? "fixed address" : "timer search") +
                         (answerer == &other ? ", another address" : ", its own address"));
            SearchSettings settings;
            settings.port = answerer->port();
            settings.broadcastAddress = "127.0.0.1";
            settings.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
            GatewaySearch search(settings);
            const int answeredBefore = answerer->answered();
            search.open(direct, "127.0.0.1");
            // On loopback an answer sent is an answer waiting: the first tick reads it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Waits up to five seconds for this answerer's count to rise, so the single tick that
            // follows has the answer to read.
            while (answerer->answered() == answeredBefore && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            (void)search.tick(0);
            EXPECT_FALSE(search.anyTimerRunning());
            ASSERT_EQ(search.shownRecords().size(), 1u);
            const CEquipment record = search.shownRecords()[0];
            EXPECT_EQ(record.answeredFrom, "127.0.0.1");
            EXPECT_EQ(record.ipAddress, answerer == &other ? "127.0.0.2" : "127.0.0.1");
            EXPECT_EQ(namesAnotherAddress(record), answerer == &other);
        }
    }
}

TEST(EthernetConfiguration, FixedAddressOrSearch) {
    struct Case {
        bool tick;
        std::string entry;
        bool confirm;
        std::string ip;
        bool direct;
        LinkKind linkKind;
    };
    const std::vector<Case> cases{
        {false, "127.0.0.20", true, "127.0.0.20", true, LinkKind::Ethernet},
        {false, "0.0.0.0", true, "0.0.0.0", false, LinkKind::Ethernet},
        {false, "127.0.0.20", false, "127.0.0.1", false, LinkKind::Serial},
        {true, "127.0.0.20", true, "", false, LinkKind::Serial},
    };
    for (const Case& c : cases) {
        AppState state;
        state.gatewayIp = "127.0.0.1";
        // The dialog refers to the three AppState fields, so ok() writes its choice straight back
        // into the state.
        EthernetConfiguration dialog({state.gatewayIp, state.directAddress, state.linkKind});
        // The dialog opens with search ticked and the current gateway address in the entry.
        EXPECT_TRUE(dialog.searchTicked());
        EXPECT_EQ(dialog.entryText(), "127.0.0.1");
        dialog.setSearchTicked(c.tick);
        EXPECT_EQ(dialog.entryEnabled(), !c.tick);
        dialog.setEntryText(c.entry);
        if (c.confirm)
            dialog.ok();
        else
            dialog.cancel();
        EXPECT_EQ(state.gatewayIp, c.ip) << c.entry;
        EXPECT_EQ(state.directAddress, c.direct) << c.entry;
        EXPECT_EQ(state.linkKind, c.linkKind) << c.entry;
    }
}

} // namespace
} // namespace korvan

namespace korvan {
namespace {

// The simulator answers twice from one address, so two records are kept but only one row is shown.
// A click on index 1, which is not shown, selects nothing and leaves sign-in off.
TEST(Discovery, RepeatedAddressShowsOneRow) {
    sim::SimOptions options = searchSim(GatewayModel::Vela3hTcp);
    options.searchAnswers = 2;
    test::SimulatorRun run(options);
    SearchSettings settings;
    settings.port = run.simulator().searchPort();
    settings.broadcastAddress = "127.0.0.1";
    settings.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
    GatewaySearch search(settings);
    AppState state;
    search.open(state.directAddress, state.gatewayIp);
    ASSERT_TRUE(run.waitForSearchAnswers(1));
    // Both answers are already waiting, so the first tick ends the search.
    EXPECT_FALSE(search.tick(0));
    ASSERT_EQ(search.records().size(), 2u);
    EXPECT_EQ(search.records()[1].number, " 2");
    ASSERT_EQ(search.shownRecords().size(), 1u);
    search.clickRow(1, state.gatewayIp); // outside the rows shown
    EXPECT_TRUE(state.gatewayIp.empty());
    EXPECT_FALSE(search.signInEnabled());
    search.clickRow(0, state.gatewayIp);
    EXPECT_EQ(state.gatewayIp, "127.0.0.1");
    EXPECT_TRUE(search.signInEnabled());
}

} // namespace
} // namespace korvan

namespace korvan {
namespace {

// A gateway that never answers, at a fixed loopback address: nothing ever arrives.
sim::SimOptions silentSearchSim() {
    sim::SimOptions options = searchSim(GatewayModel::Vela1hTcp);
    options.faults.silentFrom = 1;
    return options;
}

// Settings aimed at the simulator's search port on loopback, with loopback as the only local
// address.
SearchSettings loopbackSearch(test::SimulatorRun& run) {
    SearchSettings settings;
    settings.port = run.simulator().searchPort();
    settings.broadcastAddress = "127.0.0.1";
    settings.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
    return settings;
}

// The dialog ticks on the window's thread every 300 ms: a tick with nothing to read must
// come back at once, not after a receive time-out.
TEST(Discovery, TickWithNothingArrivedReturnsAtOnce) {
    test::SimulatorRun run(silentSearchSim());
    GatewaySearch search(loopbackSearch(run));
    search.open(false, "");
    // Waiting for the first frame makes sure the request has arrived before the ticks are timed.
    ASSERT_TRUE(run.waitForFrames(1));
    // Five ticks report the search still running, each returning in under 100 ms. The sixth ends
    // it as a success with nothing found.
    for (int tick = 1; tick <= 5; ++tick) {
        SCOPED_TRACE(tick);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_TRUE(search.tick(0));
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(search.tick(0));
    EXPECT_EQ(search.statusText(), "Search completed");
    EXPECT_EQ(search.result(), ResultCode::Success);
}

// Each tick is taken once the simulator has its request, as a 300 ms timer would; the stop
// comes from another thread while the second tick reports its progress, after its request.
TEST(Discovery, SearchStoppedFromAnotherThreadSendsNothingMoreAndClosesItsSockets) {
    test::SimulatorRun run(silentSearchSim());
    test::StopFromAnotherThread stop(40);
    // The stop context is handed to the search so that a request from the other thread reaches it.
    GatewaySearch search(loopbackSearch(run), stop.context());
    search.open(false, "");
    ASSERT_TRUE(run.waitForFrames(1));
    ASSERT_TRUE(search.tick(0));
    ASSERT_TRUE(run.waitForFrames(2));
    ASSERT_TRUE(search.tick(0));
    ASSERT_TRUE(run.waitForFrames(3));
    // By the third frame the stop has been requested. The next tick ends the search, and a further
    // tick changes nothing.
    EXPECT_TRUE(stop.requested());
    EXPECT_FALSE(search.tick(0));
    EXPECT_FALSE(search.tick(0));
    EXPECT_FALSE(search.anyTimerRunning());
    // A stopped search leaves no timer running and no socket open, and refresh is offered again.
    EXPECT_FALSE(search.anySocketOpen());
    EXPECT_EQ(search.result(), ResultCode::Stopped);
    EXPECT_EQ(search.statusText(), "The operation was stopped.");
    EXPECT_TRUE(search.refreshEnabled());
    // Three frames reached the simulator: the request sent by open() and one from each of the two
    // ticks. Nothing was sent after the stop.
    EXPECT_EQ(run.simulator().frames().size(), 3u);
}

} // namespace
} // namespace korvan
