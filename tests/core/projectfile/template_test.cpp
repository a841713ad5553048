/*
 * Tests start-up helpers: loadModelTemplate, which fills a new product from the template file of
 * its gateway model, os::joinPath and os::programDirectory, and the first-run wizard flag. The
 * flag is kept as Wizerd in the [ITEMSTR] section of an INI file. wizardShouldShow reads it,
 * rememberWizardDismissed writes it, and wizardFlagFile picks the file beside the program or, when
 * that one cannot or must not be written, the one in the user's folder.
 */
#include "ProjectFileFixture.h"

#include "app/StartSequence.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "os/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvan {
namespace {

const GatewayModel models[] = {GatewayModel::Vela1hTcp, GatewayModel::Vela3hTcp, GatewayModel::Vela3hRtu};

// Templates are looked up in the build's binary folder under the name templateFileName gives for
// the model.
std::string templatePath(GatewayModel model) { return os::joinPath(KORVAN_BIN_DIR, templateFileName(model)); }

TEST(ModelTemplate, EachFillsANewProjectOfItsModelWithOneDevicePollingCommand3) {
    for (GatewayModel model : models) {
        test::Session session(model);
        // Marked dirty beforehand so the test shows that loading the template leaves the project
        // clean.
        session.state.projectDirty = 1;
        ASSERT_TRUE(loadModelTemplate(session.product, session.state, session.prompt, templatePath(model)))
            << templateFileName(model);
        EXPECT_EQ(session.state.projectDirty, 0);
        EXPECT_FALSE(session.state.templatePending);
        const CHartbus& channel = *session.product.channel(0);
        ASSERT_EQ(channel.pointToPointNodes().size(), 1u);
        EXPECT_EQ(channel.pointToPointNodeAt(0)->commandAt(0)->commandName(), "Command ID3");
        // The template also keeps the model's channel count.
        EXPECT_EQ(session.product.channelCount(), static_cast<unsigned>(channelTotal(model)));
    }
}

TEST(ModelTemplate, AMissingOrForeignTemplateQuietlyKeepsTheDefaults) {
    test::Session session(GatewayModel::Vela1hTcp);
    // A template of another model is refused, and so is a missing file. Neither shows a prompt,
    // and channel 0 keeps its default eight items and no nodes.
    EXPECT_FALSE(loadModelTemplate(session.product, session.state, session.prompt,
                                   templatePath(GatewayModel::Vela3hRtu)));
    EXPECT_FALSE(loadModelTemplate(session.product, session.state, session.prompt, "/nonexistent/t.ini"));
    EXPECT_TRUE(session.prompt.shown.empty());
    EXPECT_TRUE(session.product.channel(0)->pointToPointNodes().empty());
    EXPECT_EQ(session.product.channel(0)->items().size(), 8u);
}

TEST(ProgramFiles, AreJoinedWithExactlyOneSeparator) {
    EXPECT_EQ(os::joinPath("/opt/korvan", "a.ini"), "/opt/korvan/a.ini");
    // A root folder gets no second slash.
    EXPECT_EQ(os::joinPath("/", "a.ini"), "/a.ini");
    EXPECT_FALSE(os::programDirectory().empty());
    // programDirectory is returned without a trailing slash.
    EXPECT_NE(os::programDirectory().back(), '/');
}

TEST(Wizard, ShowsOnlyForExactlyFalseAndRemembersADismissal) {
    test::TempDir dir;
    const std::string config = dir.file("config.ini");
    // A missing file reads as false, so the wizard shows.
    EXPECT_TRUE(wizardShouldShow(config)) << "no file reads as false";
    // Only the exact lowercase value false shows the wizard, so FALSE and "false " do not. Section
    // and key match in any case, also with plain LF line ends. A flag under another section is not
    // found and so reads as false.
    const std::pair<const char*, bool> cases[] = {
        {"[ITEMSTR]\r\nWizerd=false\r\n", true},  {"[ITEMSTR]\r\nWizerd=true\r\n", false},
        {"[ITEMSTR]\r\nWizerd=FALSE\r\n", false}, {"[ITEMSTR]\r\nWizerd=false \r\n", false},
        {"[OTHER]\r\nWizerd=true\r\n", true},     {"[itemstr]\nwizerd=true\n", false},
    };
    for (const auto& [contents, shows] : cases) {
        test::writeFile(config, contents);
        EXPECT_EQ(wizardShouldShow(config), shows) << contents;
    }
    test::writeFile(config, "[OTHER]\r\nKey=1\r\n");
    // Appends the section with CRLF line ends and keeps the earlier content byte for byte.
    ASSERT_TRUE(rememberWizardDismissed(config));
    EXPECT_FALSE(wizardShouldShow(config));
    EXPECT_EQ(test::readFile(config), "[OTHER]\r\nKey=1\r\n[ITEMSTR]\r\nWizerd=true\r\n");
    // Creates the file when none exists.
    ASSERT_TRUE(rememberWizardDismissed(dir.file("new.ini")));
    EXPECT_FALSE(wizardShouldShow(dir.file("new.ini")));
}

// An installed program's folder is the system's: the flag then lives in the user's own folder.
TEST(Wizard, FlagLivesBesideTheProgramUnlessItCannotBeWrittenThere) {
    test::TempDir program;
    test::TempDir user;
    const std::string beside = program.file("config.ini");
    const std::string own = user.file("config.ini");
    // A writable program folder, or no known user folder, keeps the flag beside the program.
    EXPECT_EQ(wizardFlagFile(program.path(), user.path()), beside) << "a writable program folder";
    EXPECT_EQ(wizardFlagFile(program.path(), ""), beside) << "no user folder known";

    test::writeFile(beside, "[ITEMSTR]\nWizerd=false\n");
    ASSERT_EQ(::chmod(beside.c_str(), 0444), 0); // refused even for root, as the system's files are
    // A read-only file beside the program sends the flag to the user's file.
    EXPECT_EQ(wizardFlagFile(program.path(), user.path()), own);
    ASSERT_TRUE(rememberWizardDismissed(own));
    EXPECT_FALSE(wizardShouldShow(wizardFlagFile(program.path(), user.path())));

    ASSERT_EQ(::chmod(beside.c_str(), 0644), 0);
    // Once the user's file exists it stays the choice, even after the program's file is writable
    // again.
    EXPECT_EQ(wizardFlagFile(program.path(), user.path()), own) << "the user's file, once written, is read";
}

// A settings file the program could not read whole would lose every other line to the flag:
// it is never written, and the flag goes to the user's own file as for one that cannot be.
TEST(Wizard, ASettingsFileNotReadWholeIsNeverWritten) {
    test::TempDir program;
    test::TempDir user;
    const std::string beside = program.file("config.ini");
    std::string large = "[ITEMSTR]\r\nWizerd=false\r\n[OTHER]\r\n";
    // Grows the file until it is larger than 1024 * 1024 bytes, 66 bytes per line, a size this
    // test treats as one that is not read whole.
    while (large.size() <= 1024 * 1024)
        large += "Key=" + std::string(60, 'v') + "\r\n";
    test::writeFile(beside, large);
    // The write is refused and the file stays exactly as it was.
    EXPECT_FALSE(rememberWizardDismissed(beside));
    EXPECT_EQ(test::readFile(beside), large);

    const std::string own = user.file("config.ini");
    // Such a file sends the flag to the user's file even though it can be written.
    EXPECT_EQ(wizardFlagFile(program.path(), user.path()), own);
    ASSERT_TRUE(rememberWizardDismissed(own));
    EXPECT_FALSE(wizardShouldShow(wizardFlagFile(program.path(), user.path())));
    EXPECT_EQ(test::readFile(beside), large);
}

} // namespace
} // namespace korvan
