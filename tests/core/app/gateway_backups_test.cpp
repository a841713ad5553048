#include "app/GatewayBackups.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(GatewayBackups, NamesOneFilePerGatewayModelAndTime) {
    EXPECT_EQ(backupFolder("/home/e/.local/share/Korvan"), "/home/e/.local/share/Korvan/backups");
    EXPECT_EQ(ethernetGatewayKey("10.1.2.3", 502), "10.1.2.3");
    EXPECT_EQ(ethernetGatewayKey("127.0.0.1", 1502), "127.0.0.1-1502");
    EXPECT_EQ(serialGatewayKey("/dev/ttyUSB0"), "dev-ttyUSB0");
    test::TempDir dir;
    const std::string first =
        newBackupPath(dir.path(), GatewayModel::Vela3hTcp, "10.1.2.3", "2026-12-13 10:56:30");
    EXPECT_EQ(first, dir.file("Vela-3H-TCP_10.1.2.3_20261213-105630.xml"));
    test::writeFile(first, "x");
    // A second backup in the same second does not replace the first.
    EXPECT_EQ(newBackupPath(dir.path(), GatewayModel::Vela3hTcp, "10.1.2.3", "2026-12-13 10:56:30"),
              dir.file("Vela-3H-TCP_10.1.2.3_20261213-105630-2.xml"));
}

TEST(GatewayBackups, ListsNewestFirstAndKeepsTheNewestPerGateway) {
    test::TempDir dir;
    auto make = [&](GatewayModel model, const char* gateway, int minute) {
        const std::string time =
            "2026-12-13 10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00";
        const std::string path = newBackupPath(dir.path(), model, gateway, time);
        test::writeFile(path, "x");
        return path;
    };
    for (int minute = 0; minute < 25; ++minute)
        make(GatewayModel::Vela3hTcp, "10.1.2.3", minute);
    const std::string other = make(GatewayModel::Vela3hTcp, "10.1.2.4", 1);
    const std::string otherModel = make(GatewayModel::Vela1hTcp, "10.1.2.3", 2);
    test::writeFile(dir.file("notes.xml"), "not a backup");

    const auto all = listBackups(dir.path());
    ASSERT_EQ(all.size(), 27u);
    EXPECT_EQ(all.front().time, "2026-12-13 10:24:00");
    EXPECT_EQ(all.front().model, "Vela-3H-TCP");
    EXPECT_EQ(all.front().gateway, "10.1.2.3");

    const auto removed = pruneBackups(dir.path(), GatewayModel::Vela3hTcp, "10.1.2.3");
    EXPECT_EQ(removed.size(), 5u);
    const auto left = listBackups(dir.path());
    ASSERT_EQ(left.size(), 22u);
    EXPECT_EQ(left.back().time, "2026-12-13 10:01:00") << "the other gateway's and model's stay";
    std::size_t ofGateway = 0;
    for (const BackupFile& backup : left)
        if (backup.gateway == "10.1.2.3" && backup.model == "Vela-3H-TCP") {
            ++ofGateway;
            EXPECT_GE(backup.time, "2026-12-13 10:05:00");
        }
    EXPECT_EQ(ofGateway, BackupsKeptPerGateway);
    EXPECT_TRUE(test::readFile(other) == "x" && test::readFile(otherModel) == "x");
}

} // namespace
} // namespace korvan
