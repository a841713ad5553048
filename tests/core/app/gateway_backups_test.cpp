/*
 * Tests how gateway configuration backups are named, listed and pruned in a folder. A name joins
 * the model name, a gateway key and a compact timestamp, with a numeric suffix when that name is
 * already taken. listBackups accepts only names of exactly that shape and returns them newest
 * first. pruneBackups removes the oldest backups of one model and gateway beyond a kept count, so
 * a file listBackups rejects is never removed.
 */
#include "app/GatewayBackups.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(GatewayBackups, NamesOneFilePerGatewayModelAndTime) {
    // Backups live in a backups subfolder of the folder given.
    EXPECT_EQ(backupFolder("/home/e/.local/share/Korvan"), "/home/e/.local/share/Korvan/backups");
    EXPECT_EQ(ethernetGatewayKey("10.1.2.3", 502), "10.1.2.3");
    EXPECT_EQ(ethernetGatewayKey("127.0.0.1", 1502), "127.0.0.1-1502");
    // The leading slash is dropped and the remaining slashes become dashes: /dev/ttyUSB0 gives
    // dev-ttyUSB0.
    EXPECT_EQ(serialGatewayKey("/dev/ttyUSB0"), "dev-ttyUSB0");
    test::TempDir dir;
    const std::string first =
        newBackupPath(dir.path(), GatewayModel::Vela3hTcp, "10.1.2.3", "2026-12-13 10:56:30");
    // The time "2026-12-13 10:56:30" becomes 20261213-105630 in the name.
    EXPECT_EQ(first, dir.file("Vela-3H-TCP_10.1.2.3_20261213-105630.xml"));
    // The file has to exist for the next call to find the name taken and add the -2 suffix.
    test::writeFile(first, "x");
    // A second backup in the same second does not replace the first.
    EXPECT_EQ(newBackupPath(dir.path(), GatewayModel::Vela3hTcp, "10.1.2.3", "2026-12-13 10:56:30"),
              dir.file("Vela-3H-TCP_10.1.2.3_20261213-105630-2.xml"));
}

TEST(GatewayBackups, ListsNewestFirstAndKeepsTheNewestPerGateway) {
    test::TempDir dir;
    // Minutes are zero-padded so that the times sort correctly as strings.
    auto make = [&](GatewayModel model, const char* gateway, int minute) {
        const std::string time =
            "2026-12-13 10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00";
        const std::string path = newBackupPath(dir.path(), model, gateway, time);
        test::writeFile(path, "x");
        return path;
    };
    // Makes 25 backups of one gateway, one for each minute from 10:00 to 10:24.
    for (int minute = 0; minute < 25; ++minute)
        make(GatewayModel::Vela3hTcp, "10.1.2.3", minute);
    const std::string other = make(GatewayModel::Vela3hTcp, "10.1.2.4", 1);
    const std::string otherModel = make(GatewayModel::Vela1hTcp, "10.1.2.3", 2);
    // notes.xml does not fit the name pattern, so the listing holds 25 + 1 + 1 = 27 entries.
    test::writeFile(dir.file("notes.xml"), "not a backup");

    const auto all = listBackups(dir.path());
    ASSERT_EQ(all.size(), 27u);
    EXPECT_EQ(all.front().time, "2026-12-13 10:24:00");
    EXPECT_EQ(all.front().model, "Vela-3H-TCP");
    EXPECT_EQ(all.front().gateway, "10.1.2.3");

    // Uses the default kept count: 25 backups minus the 5 removed leaves 20, which is what
    // BackupsKeptPerGateway must equal below. The five removed are minutes 00 to 04.
    const auto removed = pruneBackups(dir.path(), GatewayModel::Vela3hTcp, "10.1.2.3");
    EXPECT_EQ(removed.size(), 5u);
    const auto left = listBackups(dir.path());
    ASSERT_EQ(left.size(), 22u);
    // The list is newest first, so the last entry is the oldest survivor: the other gateway's
    // 10:01, which is older than any kept backup of 10.1.2.3.
    EXPECT_EQ(left.back().time, "2026-12-13 10:01:00") << "the other gateway's and model's stay";
    std::size_t ofGateway = 0;
    for (const BackupFile& backup : left)
        if (backup.gateway == "10.1.2.3" && backup.model == "Vela-3H-TCP") {
            ++ofGateway;
            // A string comparison works here because every time has the same fixed format.
            EXPECT_GE(backup.time, "2026-12-13 10:05:00");
        }
    EXPECT_EQ(ofGateway, BackupsKeptPerGateway);
    EXPECT_TRUE(test::readFile(other) == "x" && test::readFile(otherModel) == "x");
}

// Only a name Korvan would have written is a backup: a user's file beside them, however
// alike, is never listed (and so never pruned).
TEST(GatewayBackups, ListsOnlyWholeNamesKorvanWrites) {
    // Together the cases show the rules. A suffix must be 2 or more with no leading zero. The date
    // and time must be real, so month 13 and hour 25 fail. The gateway key must be non-empty and
    // free of spaces. The model name must match exactly, including case. The name must end in
    // .xml.
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"Vela-3H-TCP_10.1.2.3_20261213-105629.xml", true},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629-2.xml", true},
        {"Vela-3H-RTU_dev-ttyUSB0_20261213-105629-17.xml", true},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629 before firmware update - KEEP.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629-999999zz.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629-0.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629-1.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629-02.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629-.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629x.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261313-105629.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-256629.xml", false},
        {"Vela-3H-TCP_10.1.2.3_2026121-3105629.xml", false},
        {"Vela-3H-TCP_10 1 2 3_20261213-105629.xml", false},
        {"Vela-3H-TCP__20261213-105629.xml", false},
        {"Vela-3H-TCP_10.1.2.3_20261213-105629.xml.bak", false},
        {"Vela-9H-TCP_10.1.2.3_20261213-105629.xml", false},
        {"Vela-3H-tCP_10.1.2.3_20261213-105629.xml", false},
        {"vela-3h-tcp_10.1.2.3_20261213-105629.xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::writeFile(dir.file(c.name), "x");
        const auto listed = listBackups(dir.path());
        EXPECT_EQ(listed.size(), c.listed ? 1u : 0u);
        for (const BackupFile& backup : listed)
            static_cast<void>(pruneBackups(dir.path(), *parseModelName(backup.model), backup.gateway, 0));
        // A second prune for the shared gateway must find nothing, whether the file was removed
        // already or was never listed.
        EXPECT_TRUE(pruneBackups(dir.path(), GatewayModel::Vela3hTcp, "10.1.2.3", 0).empty());
        // The file survives exactly when it was not listed.
        EXPECT_EQ(test::readFile(dir.file(c.name)) == "x", !c.listed);
    }
}

} // namespace
} // namespace korvan
