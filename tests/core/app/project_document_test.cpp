/*
 * Tests ProjectDocument, which carries New, Open, Save, the close check and template loading for
 * one CProductTarn and AppState through a prompt the tests script with answers and save-dialog
 * choices. The fixture starts the product for a model and makes the first new project. Tests set
 * state.projectDirty to decide whether the save-changes question comes, then check the messages
 * shown, the product's description, the dirty flag, the current path and the caption. New, Open
 * and the close check share the question's handling: Cancel keeps the project, and Yes saves
 * first, to the current path or through the dialog.
 */
#include "app/AppState.h"
#include "app/ProjectDocument.h"
#include "app/StartSequence.h"
#include "model/CHartbus.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"
#include "support/ProductDescription.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace korvan {
namespace {

using Strings = std::vector<std::string>;
// Exact texts the document shows, compared whole against the prompt.
const std::string question = "Configuration has changed,Save it or not?";
const std::string saved = "Successfully Saved!";

class ProjectDocumentTest : public ::testing::Test {
protected:
    // document is declared after product, state and prompt, so what it refers to exists before it
    // is built; startProduct then fills them.
    explicit ProjectDocumentTest(GatewayModel model = GatewayModel::Vela3hTcp)
        : document(product, state, prompt) {
        startProduct(state, product, model);
        EXPECT_TRUE(document.newProject()); // the program's first project keeps the product
    }

    // A project with a node, changed since it was last saved.
    void makeDirtyProject() {
        test::fillSampleProject(product);
        state.projectDirty = 1;
    }

    // A new project has no nodes on the first channel.
    [[nodiscard]] bool isEmptyProject() const { return product.channel(0)->currentNodes().empty(); }

    test::TempDir folder;
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    ProjectDocument document;
};

TEST_F(ProjectDocumentTest, NewAsksOnlyWhenDirtyAndFollowsTheAnswer) {
    // Each row: the dirty flag, the scripted answers and dialog choices, then whether New made a
    // new project, the messages shown and whether a file was written.
    const struct {
        const char* what;
        int dirty;
        std::vector<Answer> answers;
        std::vector<std::optional<std::string>> files;
        bool created;
        Strings shown;
        bool fileWritten;
    } cases[] = {
        {"clean", 0, {}, {}, true, {}, false},
        {"No", 1, {Answer::No}, {}, true, {question}, false},
        {"Cancel", 1, {Answer::Cancel}, {}, false, {question}, false},
        // Yes asked for the changes to be kept: a cancelled save dialog keeps the project.
        {"Yes, then the save dialog is cancelled",
         1,
         {Answer::Yes},
         {std::nullopt},
         false,
         {question},
         false},
        {"Yes, saved under a chosen name", 1, {Answer::Yes}, {"chosen.xml"}, true, {question, saved}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own prompt and document but shares the fixture's product and state,
        // which the rebuild at the end of the loop resets.
        test::ScriptedPrompt run;
        ProjectDocument doc(product, state, run);
        test::fillSampleProject(product);
        state.projectDirty = c.dirty;
        for (Answer answer : c.answers)
            run.answerNext(answer);
        // The case text names the file, so no two cases write to the same path.
        const std::string chosen = folder.file(c.what);
        for (const auto& file : c.files)
            run.chooseNext(file ? std::optional(chosen) : std::nullopt);
        EXPECT_EQ(doc.newProject(), c.created);
        EXPECT_EQ(run.shown, c.shown);
        // The question is asked only when the project is dirty.
        EXPECT_EQ(run.asked, c.dirty ? std::vector{QuestionId::SaveChanges} : std::vector<QuestionId>{});
        EXPECT_EQ(isEmptyProject(), c.created);
        EXPECT_EQ(os::fileExists(chosen), c.fileWritten);
        EXPECT_TRUE(doc.currentPath().empty()); // a name chosen at the question is not kept
        // A new project is clean; a refused New leaves the flag set.
        EXPECT_EQ(state.projectDirty, c.created ? 0 : 1);
        product.rebuild(state.model);
    }
}

TEST_F(ProjectDocumentTest, SaveThenOpenRoundTripsAndSetsPathAndCaption) {
    makeDirtyProject();
    const std::string before = test::describeProduct(product);
    const std::string path = folder.file("p.xml");
    EXPECT_EQ(document.caption(), ProjectDocument::StartCaption);
    // Saving clears the dirty flag and puts the path in the caption.
    ASSERT_TRUE(document.saveProject(path));
    EXPECT_EQ(prompt.shown, Strings{saved});
    EXPECT_EQ(state.projectDirty, 0);
    EXPECT_EQ(document.caption(), path);

    ASSERT_TRUE(document.newProject());
    EXPECT_TRUE(isEmptyProject());
    EXPECT_EQ(document.caption(), path); // New does not restore the start caption
    state.projectDirty = 1;
    state.linkKind = LinkKind::Ethernet;
    ASSERT_TRUE(document.openProject(path)); // no question on open
    EXPECT_TRUE(document.hasProject());
    EXPECT_EQ(state.linkKind, LinkKind::Serial); // the tree starts over: no link chosen
    EXPECT_EQ(test::describeProduct(product), before);
    EXPECT_EQ(state.projectDirty, 0);
    EXPECT_EQ(document.currentPath(), path);
}

// Open replaces unsaved changes only as New does: after the question, Cancel keeping the
// project, Yes saving it first.
TEST_F(ProjectDocumentTest, OpenAsksBeforeReplacingUnsavedChanges) {
    const std::string other = folder.file("other.xml");
    // Both files are saved from the empty first project, so other.xml differs from the edits made
    // next.
    ASSERT_TRUE(document.saveProject(other));
    const std::string path = folder.file("mine.xml");
    ASSERT_TRUE(document.saveProject(path));
    makeDirtyProject();
    const std::string edited = test::describeProduct(product);
    // Drops the two save messages so the checks see only what Open shows.
    prompt.shown.clear();

    prompt.answerNext(Answer::Cancel);
    // Cancel keeps the edits, the path and the dirty flag.
    EXPECT_FALSE(document.openProject(other));
    EXPECT_EQ(prompt.shown, Strings{question});
    EXPECT_EQ(test::describeProduct(product), edited);
    EXPECT_EQ(document.currentPath(), path);
    EXPECT_EQ(state.projectDirty, 1);

    // Yes saves to the current path, mine.xml, without a dialog, then opens other.xml.
    prompt.answerNext(Answer::Yes);
    EXPECT_TRUE(document.openProject(other));
    EXPECT_EQ(document.currentPath(), other);
    CProductTarn reread;
    reread.build(GatewayModel::Vela3hTcp);
    // Reading mine.xml back shows the edits were saved there.
    ASSERT_TRUE(loadFromFile(reread, prompt, path).ok());
    EXPECT_EQ(test::describeProduct(reread), edited);
}

// A path that names no file keeps the program's message, and a second line says what it is.
TEST_F(ProjectDocumentTest, OpeningWhatIsNoFileSaysWhatThePathIs) {
    const std::string loop = folder.file("loop.xml");
    // A link that names itself, so following it goes round forever.
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    // A name of 304 characters, which the expected message calls too long.
    const std::string tooLong = folder.path() + "/" + std::string(300, 'n') + ".xml";
    // plain.xml is written as a file below, so this path has a file where a folder must be.
    const std::string throughFile = folder.file("plain.xml") + "/p.xml";
    test::writeFile(folder.file("plain.xml"), "");
    const std::pair<std::string, std::string> cases[] = {
        {folder.path(), "it is a folder, not a file"},
        {loop, "its symbolic links lead round in a loop"},
        {tooLong, "the path is too long"},
        {throughFile, "a part of the path before the name is not a folder"},
    };
    for (const auto& [path, what] : cases) {
        prompt.shown.clear();
        EXPECT_FALSE(document.openProject(path));
        // The first line is the program's own message, the second the path and what it is.
        EXPECT_EQ(prompt.shown, Strings{"File not exisit\n\"" + path + "\": " + what + "."});
    }
}

TEST_F(ProjectDocumentTest, FailedOpenShowsWhyAndKeepsTheOpenProject) {
    makeDirtyProject();
    const std::string kept = test::describeProduct(product);
    const std::string garbage = folder.file("garbage.xml");
    test::writeFile(garbage, "<TREVLINK><unclosed>");
    const std::string missing = folder.file("missing.xml");
    // A missing file is refused before any question, so the first message is its own and only the
    // second open asks.
    ASSERT_FALSE(document.openProject(missing));
    // Unsaved changes are offered for saving before an open; No goes on to the load.
    prompt.answerNext(Answer::No);
    // The garbage file fails to load after No; its message names the file.
    ASSERT_FALSE(document.openProject(garbage));
    ASSERT_EQ(prompt.shown.size(), 3u);
    EXPECT_EQ(prompt.shown[0], "File not exisit");
    EXPECT_EQ(prompt.shown[1], question);
    EXPECT_NE(prompt.shown[2].find("garbage.xml"), std::string::npos);
    // The dirty project survives both failures unchanged, with no path.
    EXPECT_EQ(test::describeProduct(product), kept);
    EXPECT_EQ(state.projectDirty, 1);
    EXPECT_TRUE(document.currentPath().empty());
}

TEST_F(ProjectDocumentTest, OpeningAProjectOfAnotherProtocolFails) {
    CProductTarn rtu;
    AppState rtuState;
    startProduct(rtuState, rtu, GatewayModel::Vela3hRtu);
    const std::string path = folder.file("rtu.xml");
    ASSERT_TRUE(saveToFile(rtu, path).ok);
    // An RTU project is refused by this TCP document with the protocol message alone.
    EXPECT_FALSE(document.openProject(path));
    EXPECT_EQ(prompt.shown, Strings{"The profile protocol is inconsistent with the software protocol!"});
}

TEST_F(ProjectDocumentTest, FailedSaveShowsWhyAndLeavesTheProjectDirty) {
    makeDirtyProject();
    // The folder does not exist, so the save fails.
    const std::string unwritable = folder.file("no-such-folder/p.xml");
    EXPECT_FALSE(document.saveProject(unwritable));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0], saved);
    EXPECT_EQ(state.projectDirty, 1);
    EXPECT_TRUE(document.currentPath().empty());

    // At the close question a failed save keeps the program running with the project.
    prompt.answerNext(Answer::Yes);
    prompt.chooseNext(unwritable);
    // Yes, then the chosen path fails to save: the program may not close, and the project stays
    // dirty.
    EXPECT_FALSE(document.mayCloseProject());
    EXPECT_EQ(state.projectDirty, 1);
}

TEST_F(ProjectDocumentTest, MayCloseFollowsTheAnswer) {
    // A clean project closes without a question.
    EXPECT_TRUE(document.mayCloseProject());
    EXPECT_TRUE(prompt.shown.empty());
    const struct {
        Answer answer;
        std::optional<std::string> file;
        bool closes;
    } cases[] = {
        {Answer::Cancel, std::nullopt, false},
        {Answer::No, std::nullopt, true},
        {Answer::Yes, std::nullopt, false}, // the save dialog cancelled: the program keeps running
        {Answer::Yes, "closing.xml", true},
    };
    for (const auto& c : cases) {
        test::ScriptedPrompt run;
        ProjectDocument doc(product, state, run);
        // Each case sets the flag again, since a case that saves clears it.
        state.projectDirty = 1;
        run.answerNext(c.answer);
        run.chooseNext(c.file ? std::optional(folder.file(*c.file)) : std::nullopt);
        EXPECT_EQ(doc.mayCloseProject(), c.closes);
        if (c.file) {
            // Closing after Yes with a name writes that file.
            EXPECT_TRUE(os::fileExists(folder.file(*c.file)));
        }
    }
}

TEST_F(ProjectDocumentTest, ClosingAfterYesWithTheSaveDialogCancelledKeepsTheProject) {
    makeDirtyProject();
    const std::string kept = test::describeProduct(product);
    prompt.answerNext(Answer::Yes);
    prompt.chooseNext(std::nullopt);
    EXPECT_FALSE(document.mayCloseProject());
    EXPECT_EQ(prompt.shown, Strings{question}); // no "Successfully Saved!"
    // The dialog was asked for once.
    EXPECT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_EQ(state.projectDirty, 1); // the next close asks again
    EXPECT_EQ(test::describeProduct(product), kept);

    // With a path the project is saved there without a dialog, and the program may close.
    const std::string path = folder.file("kept.xml");
    ASSERT_TRUE(document.saveProject(path));
    state.projectDirty = 1;
    prompt.answerNext(Answer::Yes);
    EXPECT_TRUE(document.mayCloseProject());
    // The count stays at one: Yes saved to the path with no dialog, and the flag is cleared.
    EXPECT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_EQ(state.projectDirty, 0);
}

TEST_F(ProjectDocumentTest, TemplateFillsTheFirstProjectQuietlyOrLeavesTheDefaults) {
    makeDirtyProject();
    const std::string templatePath = folder.file("Vela-3H-TCP.ini");
    // The sample project, saved as the model's template.
    ASSERT_TRUE(saveToFile(product, templatePath).ok);
    const std::string filled = test::describeProduct(product);
    // Rebuild empties the product before the template is loaded.
    product.rebuild(state.model);
    ASSERT_TRUE(document.loadModelTemplate(templatePath));
    EXPECT_EQ(test::describeProduct(product), filled);
    // The template fills the project but leaves it clean and without a path.
    EXPECT_EQ(state.projectDirty, 0);
    EXPECT_TRUE(document.currentPath().empty());

    product.rebuild(state.model);
    // A missing template returns false with no message and leaves the defaults.
    EXPECT_FALSE(document.loadModelTemplate(folder.file("absent.ini")));
    EXPECT_TRUE(isEmptyProject());
    EXPECT_TRUE(prompt.shown.empty());
}

} // namespace
} // namespace korvan
