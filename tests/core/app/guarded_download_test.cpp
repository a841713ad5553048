/*
 * Tests runGuardedDownload, which wraps a download to a simulated gateway in an optional backup of
 * what the gateway holds and an optional read-back check. Each test builds a project with
 * roundTripProject, aims it at the simulator with keepGatewayAddress and opens a TcpGatewayLink
 * from the simulator's settings. It then checks the outcome's download end, verified flag,
 * differences and backup path, and the files left in the backups folder. The simulator's letter
 * string for the tcp link shows which frames went out, so a guarded run can be compared with a
 * plain download or shown to have sent nothing.
 */
#include "app/GatewayBackups.h"
#include "app/GuardedDownload.h"
#include "link/ConfigurationDownload.h"
#include "link/TcpGatewayLink.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "os/FileSystem.h"
#include "support/LinkProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatorRun.h"
#include "support/TempDir.h"

namespace korvan {
namespace {

// Projects built here differ only in the receive length of the first command of the first node on
// the first channel, so calls with 24 and 30 give two configurations that are not the same.
CProductTarn& roundTripProject(CProductTarn& product, int receiveLength) {
    product.build(GatewayModel::Vela3hTcp);
    test::fillRoundTripProject(product);
    product.channel(0)->currentNodes().at(0)->commandAt(0)->setItemInt(command_item::ReceiveLengthBytes,
                                                                       receiveLength);
    return product;
}

std::string frameLetters(const test::SimulatorRun& run) {
    return run.letters("tcp");
}

TEST(GuardedDownload, BacksUpDownloadsAndVerifies) {
    test::SimulatorRun run(sim::SimOptions{});
    test::TempDir dir;
    CProductTarn before;
    roundTripProject(before, 24);
    test::keepGatewayAddress(before, run);
    test::ScriptedPrompt prompt;
    {
        // A plain download first leaves the 24-byte version on the gateway, so the backup taken
        // below holds something other than the project being downloaded; the braces end this link
        // before the guarded run opens its own.
        TcpGatewayLink link(run.settings());
        ASSERT_EQ(runDownload(before, link, prompt).end, TransferEnd::Done);
    }
    CProductTarn project;
    roundTripProject(project, 30);
    test::keepGatewayAddress(project, run);
    // The first flag asks for a backup into the folder under the given gateway name, and the last
    // for verification; the outcomes checked below follow from both being set.
    GuardedDownloadOptions options{true, dir.file("backups"), "127.0.0.1", true};
    TcpGatewayLink link(run.settings());
    const GuardedDownloadOutcome outcome = runGuardedDownload(project, link, prompt, options);
    EXPECT_EQ(outcome.download.end, TransferEnd::Done);
    EXPECT_TRUE(outcome.verified);
    // The read-back matches the 30-byte project just downloaded, not the 24-byte one it replaced,
    // so no differences are listed.
    EXPECT_TRUE(outcome.differences.empty());
    const auto backups = listBackups(dir.file("backups"));
    // One download makes exactly one backup, listed with the gateway name passed in the options.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].path, outcome.backupPath);
    EXPECT_EQ(backups[0].gateway, "127.0.0.1");
}

// The download's backup prunes only Korvan's own backups of the gateway: a user's file whose
// name begins like one, and a name that would sort as the newest, stay where they are.
TEST(GuardedDownload, PrunesOnlyTheBackupsKorvanWrote) {
    test::SimulatorRun run(sim::SimOptions{});
    test::TempDir dir;
    const std::string folder = dir.file("backups");
    ASSERT_TRUE(os::makeFolders(folder));
    std::vector<std::string> older;
    // Twenty-one backups, one per day, all older than the one the download is about to write.
    for (int day = 1; day <= 21; ++day) {
        older.push_back(
            newBackupPath(folder, GatewayModel::Vela3hTcp, "127.0.0.1",
                          "2025-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 08:00:00"));
        test::writeFile(older.back(), "backup");
    }
    // The same model and gateway prefix as a backup name, but with free text after the stamp.
    const std::string user =
        os::joinPath(folder, "Vela-3H-TCP_127.0.0.1_20241213-105629 before firmware update - KEEP.xml");
    const std::string newest = os::joinPath(folder, "Vela-3H-TCP_127.0.0.1_20241213-105629-999999zz.xml");
    test::writeFile(user, "the user's");
    test::writeFile(newest, "the user's too");

    CProductTarn project;
    roundTripProject(project, 24);
    test::keepGatewayAddress(project, run);
    test::ScriptedPrompt prompt;
    TcpGatewayLink link(run.settings());
    const GuardedDownloadOutcome outcome =
        runGuardedDownload(project, link, prompt, {true, folder, "127.0.0.1", false});
    ASSERT_EQ(outcome.download.end, TransferEnd::Done);

    EXPECT_EQ(test::readFile(user), "the user's");
    EXPECT_EQ(test::readFile(newest), "the user's too");
    const auto backups = listBackups(folder);
    // The 21 written plus the new one make 22 of this form; the list holds exactly
    // BackupsKeptPerGateway entries, newest first, and neither file written by hand is counted
    // among them.
    ASSERT_EQ(backups.size(), BackupsKeptPerGateway);
    EXPECT_EQ(backups.front().path, outcome.backupPath);
    // The new backup and the 19 newest of the 21 stay: the two oldest went.
    EXPECT_FALSE(os::fileExists(older[0]));
    EXPECT_FALSE(os::fileExists(older[1]));
    for (std::size_t i = 2; i < older.size(); ++i)
        EXPECT_TRUE(os::fileExists(older[i])) << older[i];
}

// With neither box the frames are those of a plain download.
TEST(GuardedDownload, WithoutBackupAndVerifyItIsTheDownload) {
    CProductTarn project;
    roundTripProject(project, 30);
    test::ScriptedPrompt prompt;
    std::string plain;
    {
        test::SimulatorRun run(sim::SimOptions{});
        test::keepGatewayAddress(project, run);
        TcpGatewayLink link(run.settings());
        ASSERT_EQ(runDownload(project, link, prompt).end, TransferEnd::Done);
        plain = frameLetters(run);
    }
    test::SimulatorRun run(sim::SimOptions{});
    TcpGatewayLink link(run.settings());
    // Default options set neither box, so the guarded call must send exactly the frames the plain
    // one did.
    const GuardedDownloadOutcome outcome = runGuardedDownload(project, link, prompt, {});
    EXPECT_EQ(outcome.download.end, TransferEnd::Done);
    EXPECT_FALSE(outcome.verified);
    EXPECT_EQ(frameLetters(run), plain);
    // The plain run must hold a D frame, so the equality above cannot pass on two strings without
    // a download.
    EXPECT_NE(plain.find('D'), std::string::npos);
}

TEST(GuardedDownload, AFailedBackupDownloadsNothing) {
    sim::SimOptions options;
    options.faults.closeAt = 2; // the first channel record of the backup's upload
    test::SimulatorRun run(options);
    test::TempDir dir;
    CProductTarn project;
    roundTripProject(project, 30);
    test::keepGatewayAddress(project, run);
    test::ScriptedPrompt prompt;
    TcpGatewayLink link(run.settings());
    const GuardedDownloadOutcome outcome =
        runGuardedDownload(project, link, prompt, {true, dir.file("backups"), "127.0.0.1", true});
    EXPECT_TRUE(outcome.backupFailed);
    EXPECT_EQ(outcome.download.end, TransferEnd::Failed);
    EXPECT_EQ(outcome.download.code, ResultCode::TcpFailure);
    EXPECT_EQ(run.letters("tcp").find_first_of("CDI"), std::string::npos) << run.letters("tcp");
    EXPECT_TRUE(listBackups(dir.file("backups")).empty());
}

} // namespace
} // namespace korvan
