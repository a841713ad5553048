/*
 * Tests the plant inventory: a text with one gateway per line giving project, model, link and an
 * optional management port. parseInventory turns the text into entries and line-numbered errors,
 * joining relative project paths to the folder passed in, which inventoryFolder takes from the
 * inventory's own path. verdictText turns a verdict into its short text. verifyInventory calls a
 * callback with each entry's index, runs up to a given number at once without two on one serial
 * device, and returns verdicts in entry order.
 */
#include "app/PlantInventory.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace korvan {
namespace {

TEST(PlantInventory, ReadsOneGatewayPerLine) {
    const InventoryFile file = parseInventory("# plant A\n"
                                              "north.xml, vela-3h-tcp, 127.0.0.1:1502, 18802\n"
                                              "\n"
                                              "/srv/south.xml,Vela-1H-TCP,127.0.0.1\r\n"
                                              "rtu.xml,vela-3h-rtu,/dev/pts/7\n",
                                              "/plant");
    ASSERT_TRUE(file.errors.empty()) << file.errors.front();
    ASSERT_EQ(file.entries.size(), 3u);
    EXPECT_EQ(file.entries[0].line, 2);
    // A relative project path is joined to the folder passed in; an absolute one stays as it is.
    EXPECT_EQ(file.entries[0].projectPath, "/plant/north.xml");
    // The link's port is used when given and 502 when not; the management port is 18802 when given
    // and 18801 when not.
    EXPECT_EQ(file.entries[0].options.gateway->port, 1502);
    EXPECT_EQ(file.entries[0].options.managementPort, 18802);
    EXPECT_EQ(file.entries[1].projectPath, "/srv/south.xml");
    EXPECT_EQ(file.entries[1].options.gateway->port, 502);
    EXPECT_EQ(file.entries[1].options.managementPort, 18801);
    // Model names match without regard to case.
    EXPECT_EQ(*file.entries[1].options.model, GatewayModel::Vela1hTcp);
    // A device path on an rtu model is kept as the link and as the serial device.
    EXPECT_EQ(file.entries[2].link, "/dev/pts/7");
    EXPECT_EQ(*file.entries[2].options.serialDevice, "/dev/pts/7");
}

TEST(PlantInventory, NamesTheLinesItCannotUse) {
    // One fault per line: too few fields, an unknown model, an address link on an rtu model, a
    // device link on a tcp model, and a port that is not a number.
    const InventoryFile file = parseInventory("a.xml,vela-3h-tcp\n"
                                              "b.xml,vela-9,127.0.0.1\n"
                                              "c.xml,vela-3h-rtu,127.0.0.1\n"
                                              "d.xml,vela-3h-tcp,/dev/ttyS0\n"
                                              "e.xml,vela-3h-tcp,127.0.0.1:x\n",
                                              "");
    EXPECT_TRUE(file.entries.empty());
    ASSERT_EQ(file.errors.size(), 5u);
    EXPECT_EQ(file.errors[0], "line 1: expected PROJECT,MODEL,LINK[,MGMT-PORT]");
    // Each further error starts with its own line number; rfind at 0 checks the prefix only.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(file.errors[i].rfind("line " + std::to_string(i + 1) + ": ", 0), 0u) << file.errors[i];
}

// A path with a NUL byte inside would be shown whole but open the file named by its start.
TEST(PlantInventory, RefusesALineHoldingANulByte) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the whole literal, NUL bytes included; a plain char literal would end at
    // the first NUL.
    const InventoryFile file = parseInventory("p\0.xml,vela-3h-tcp,127.0.0.1\n"
                                              "ok.xml,vela-3h-tcp,127.0.0.1\n"
                                              "q.xml,vela-3h-tcp,127.0.0.1\0:502\n"sv,
                                              "/plant");
    // The good line between the two is kept with its own number, 2.
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].line, 2);
    EXPECT_EQ(file.errors,
              (std::vector<std::string>{"line 1: holds a NUL byte", "line 3: holds a NUL byte"}));
}

// Relative project paths are found beside the inventory, also when it lies in the root.
TEST(PlantInventory, RelativeProjectsAreFoundInTheInventorysFolder) {
    // A file in the root gives /, a bare name the empty folder.
    const std::pair<const char*, const char*> folders[] = {
        {"/plant.csv", "/"}, {"/srv/plant.csv", "/srv"}, {"plant.csv", ""}, {"a/plant.csv", "a"}};
    for (const auto& [path, folder] : folders)
        EXPECT_EQ(inventoryFolder(path), folder) << path;
    // Joining to the root gives /north.xml, not a doubled slash.
    const InventoryFile root =
        parseInventory("north.xml,vela-3h-tcp,127.0.0.1\n", inventoryFolder("/plant.csv"));
    ASSERT_EQ(root.entries.size(), 1u);
    EXPECT_EQ(root.entries[0].projectPath, "/north.xml");
}

TEST(PlantInventory, VerdictTexts) {
    EXPECT_EQ(verdictText({GatewayVerdict::Kind::Holds, 0, {}}), "holds");
    EXPECT_EQ(verdictText({GatewayVerdict::Kind::Differs, 3, {}}), "differs: 3");
    EXPECT_EQ(verdictText({GatewayVerdict::Kind::Failed, 0, "no answer"}), "failed: no answer");
}

// Up to N at a time, and never two on one serial device.
TEST(PlantInventory, RunsUpToNAtATimeAndOneAtATimePerDevice) {
    // Entries 0 and 6 use one device, 3 and 9 the other, and the rest none, so two entries share
    // each device.
    std::vector<InventoryEntry> entries(12);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (i % 3 == 0)
            entries[i].options.serialDevice = i % 2 == 0 ? "/dev/a" : "/dev/b";
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::mutex mutex;
    std::map<std::string, int> onDevice;
    bool deviceShared = false;
    // Three at a time; the callback gets the entry's index and runs beside others, so shared
    // counts are atomic or held under the mutex.
    const auto verdicts = verifyInventory(entries, 3, [&](std::size_t i) {
        const auto& device = entries[i].options.serialDevice;
        if (device) {
            std::lock_guard lock(mutex);
            // A count above zero before this entry's increment means another entry is on the
            // device right now.
            deviceShared = deviceShared || onDevice[*device]++ > 0;
        }
        const int now = ++running;
        int seen = most.load();
        // Raises most to now when now is higher; compare_exchange_weak reloads seen on failure, so
        // the loop ends once most is at least now.
        while (seen < now && !most.compare_exchange_weak(seen, now)) {
        }
        // Each of the first three waits for the others (a bounded poll), so that they overlap.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The deadline keeps the test from hanging if three never run at once; the check on most
        // then fails.
        while (most.load() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        --running;
        if (device) {
            std::lock_guard lock(mutex);
            --onDevice[*device];
        }
        // differences carries the index so the verdicts' order can be checked against the entries.
        return GatewayVerdict{GatewayVerdict::Kind::Differs, i, {}};
    });
    EXPECT_FALSE(deviceShared);
    // Exactly three: the limit was reached and never passed.
    EXPECT_EQ(most.load(), 3);
    ASSERT_EQ(verdicts.size(), entries.size());
    for (std::size_t i = 0; i < verdicts.size(); ++i)
        EXPECT_EQ(verdicts[i].differences, i);
}

} // namespace
} // namespace korvan
