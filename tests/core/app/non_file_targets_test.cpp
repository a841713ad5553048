// What stands where a file is expected: a folder, a FIFO, a socket, a device, or a link to
// one. Every writer refuses it and leaves it as it was; every reader refuses it at once,
// without waiting on a FIFO for a writer that never comes.
#include "app/AppState.h"
#include "app/ProfileFile.h"
#include "app/ProjectDocument.h"
#include "app/StartSequence.h"
#include "export/SpreadsheetExport.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"
#include "support/NonFileNodes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "tools/MemoryDataFile.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace korvan {
namespace {

using test::NonFileKind;
using test::nonFileKinds;

// A writer tried on the path: whether it wrote, and the messages it showed.
struct Outcome {
    bool written = false;
    std::string said;
};

// One writer under test: its name labels the trace and picks out the checks that do not apply to
// it.
struct Writer {
    const char* name;
    std::function<Outcome(const std::string& path)> write;
};

// Puts every shown message on its own line so one find can search them all; nothing shown gives an
// empty string.
std::string joined(const std::vector<std::string>& shown) {
    std::string text;
    for (const std::string& line : shown)
        text += line + "\n";
    return text;
}

class NonFileTargets : public ::testing::Test {
protected:
    // The product is started for a model so the writers that save the project have a full one to
    // write.
    NonFileTargets() { startProduct(state, product, GatewayModel::Vela3hTcp); }

    // The lambdas that use the product and state capture this, so the list is only usable while
    // the fixture lives.
    std::vector<Writer> writers() {
        return {
            {"atomic replace (unnamed staging)",
             [](const std::string& path) {
                 const std::string reason = os::replaceFileAtomically(path, "new", os::StagingFile::Unnamed);
                 // An empty reason means the replace went through.
                 return Outcome{reason.empty(), reason};
             }},
            {"atomic replace (named staging)",
             [](const std::string& path) {
                 const std::string reason = os::replaceFileAtomically(path, "new", os::StagingFile::Named);
                 return Outcome{reason.empty(), reason};
             }},
            {"project save",
             [this](const std::string& path) {
                 const SaveResult saved = saveToFile(product, path);
                 return Outcome{saved.ok, saved.message};
             }},
            {"window save",
             [this](const std::string& path) {
                 test::ScriptedPrompt prompt;
                 ProjectDocument document(product, state, prompt);
                 const bool written = document.saveProject(path);
                 // The window save reports through the prompt, so its messages stand for what the
                 // user would see.
                 return Outcome{written, joined(prompt.shown)};
             }},
            {".data save",
             [](const std::string& path) {
                 test::ScriptedPrompt prompt;
                 const bool written = saveMemoryData(path, MemoryGrid(outputMemoryArea), prompt);
                 return Outcome{written, joined(prompt.shown)};
             }},
            {"config.ini",
             [](const std::string& path) {
                 ProfileFile file(path);
                 file.setValue("ITEMSTR", "Wizerd", "true");
                 // The settings file says nothing: the wizard's flag is simply not kept.
                 return Outcome{file.save(), {}};
             }},
            {"workbook export",
             [this](const std::string& path) {
                 test::ScriptedPrompt prompt;
                 const bool written = exportSpreadsheetTo(product, path, prompt);
                 return Outcome{written, joined(prompt.shown)};
             }},
        };
    }

    test::TempDir folder;
    AppState state;
    CProductTarn product;
};

TEST_F(NonFileTargets, EveryWriterRefusesAndLeavesThePathAsItWas) {
    for (const NonFileKind& kind : nonFileKinds()) {
        for (const Writer& writer : writers()) {
            SCOPED_TRACE(std::string(writer.name) + " onto a " + kind.name);
            test::TempDir dir;
            const std::string path = dir.file("target");
            std::string why;
            // A kind that cannot be made here is reported and skipped; the break leaves the writer
            // loop, so every writer skips that kind and the next kind is tried.
            if (!kind.make(path, why)) {
                std::cout << "[ SKIPPED  ] " << kind.name << ": " << why << "\n";
                break;
            }
            // The node's identity and the folder's names taken before the write expose a replaced
            // node or a leftover staging file.
            const test::NodeIdentity before = test::nodeAt(path);
            const std::vector<std::string> names = test::namesIn(dir.path());
            const Outcome outcome = writer.write(path);
            EXPECT_FALSE(outcome.written);
            const std::string name = writer.name;
            if (name != "config.ini") {
                // The message must say what the path is, through the kind's phrase.
                EXPECT_NE(outcome.said.find(kind.phrase), std::string::npos) << outcome.said;
            }
            // The atomic replace answers the reason alone; its callers name the path.
            if (name != "config.ini" && !name.starts_with("atomic")) {
                EXPECT_NE(outcome.said.find(path), std::string::npos) << outcome.said;
            }
            EXPECT_EQ(test::nodeAt(path), before) << "the " << kind.name << " was replaced";
            EXPECT_EQ(test::namesIn(dir.path()), names) << "a writer left a file behind";
        }
    }
}

// Every reader answers at once: a FIFO is never opened, so nothing waits for its writer.
TEST_F(NonFileTargets, EveryReaderRefusesAtOnce) {
    for (const NonFileKind& kind : nonFileKinds()) {
        SCOPED_TRACE(kind.name);
        test::TempDir dir;
        const std::string path = dir.file("target");
        std::string why;
        if (!kind.make(path, why)) {
            std::cout << "[ SKIPPED  ] " << kind.name << ": " << why << "\n";
            // With no inner loop here, continue simply moves to the next kind.
            continue;
        }
        // The error is exactly the kind's phrase, and the path exists, so it is not reported
        // missing.
        const os::FileContents contents = os::readWholeFile(path, 1024);
        EXPECT_EQ(contents.error, kind.phrase);
        EXPECT_FALSE(contents.missing);

        test::ScriptedPrompt prompt;
        MemoryGrid grid(outputMemoryArea);
        // A cell is set first, so its value after the failed load shows the grid was left as it
        // was.
        grid.edit(0, 0, "7F");
        EXPECT_FALSE(loadMemoryData(path, grid, prompt));
        EXPECT_EQ(grid.cell(0, 0), "7F");
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_NE(prompt.shown[0].find(kind.phrase), std::string::npos) << prompt.shown[0];

        // The document shares the prompt, so its message is the last one shown.
        ProjectDocument document(product, state, prompt);
        EXPECT_FALSE(document.openProject(path));
        EXPECT_EQ(prompt.shown.back(), "File not exisit\n\"" + path + "\": " + kind.phrase + ".");

        // The unreadable settings file counts as nothing read, so wizardShouldShow falls back to
        // true.
        EXPECT_FALSE(ProfileFile(path).readWhole());
        EXPECT_TRUE(wizardShouldShow(path)) << "nothing read is the default";
    }
}

} // namespace
} // namespace korvan
