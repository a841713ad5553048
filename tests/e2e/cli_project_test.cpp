/*
 * Runs korvanctl as a child process for the project commands, chiefly new and show, and checks its
 * exit status, both output streams and the files left behind. A created project is checked twice:
 * through its XML, read with tinyxml2, and through the indented listing that show prints. The
 * refusals expect status 64 with a usage text for bad command lines, 65 for files that cannot be
 * opened as projects, and 1 for a save that fails. One test makes each kind of non-file node the
 * support code offers, runs four file-taking commands against it, and requires every one of them
 * to fail.
 */
#include "ProgramRun.h"

#include "support/NonFileNodes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <iostream>

namespace korvan {
namespace {

using test::runKorvanctl;

TEST(KorvanctlProject, NewWritesTheModelsProjectAndShowListsEveryParameter) {
    test::TempDir dir;
    const std::string path = dir.file("p.xml");
    const auto created = runKorvanctl({"--model", "vela-1h-tcp", "new", "-o", path});
    ASSERT_EQ(created.exitStatus, 0) << created.err;
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
    std::vector<std::string> values;
    // The Value attributes of the top-level elements, in document order, name the project's
    // sections.
    for (auto* child = document.RootElement()->FirstChildElement(); child; child = child->NextSiblingElement())
        values.emplace_back(child->Attribute("Value"));
    EXPECT_EQ(values, (std::vector<std::string>{"Company", "Product", "Profibus", "Channel1"}));

    // The model is given here in a different letter case than for new, and is still accepted.
    const auto shown = runKorvanctl({"--model", "Vela-1H-TCP", "show", path});
    ASSERT_EQ(shown.exitStatus, 0) << shown.err;
    // Fragments of the listing, indented two spaces per level. A receive length of 24 bytes is
    // twelve registers.
    const char* lines[] = {
        "Fieldbus\n  Mode = Modbus TCP\n  Assign IP Mode = Manually Assign\n",
        "Channel1\n  Master Type = Primary Master\n",
        "  Successive Response Timeout for N Times = 3\n  Node(0)\n    HART Slave Address = 0\n    Command ID3\n"
        "      Configuration Mode = Basic\n",
        "      Length of Receiving Data (BYTE) = 24\n",
        "      Command Index = 0\n",
    };
    for (const char* line : lines)
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\nin:\n" << shown.out;
}

TEST(KorvanctlProject, ShowRefusesFilesThatCannotBeOpenedWithTheProgramsMessage) {
    test::TempDir dir;
    ASSERT_EQ(runKorvanctl({"--model", "vela-3h-rtu", "new", "-o", dir.file("rtu.xml")}).exitStatus, 0);
    // An unclosed root element: the file exists but is not well-formed XML.
    test::writeFile(dir.file("broken.xml"), "<TREVLINK>");
    struct Case {
        std::string file;
        std::string message;
    };
    // An RTU project shown with a TCP model is refused for its protocol. The folder and the
    // 300-character name print the generic message first, then the specific reason.
    const Case cases[] = {
        {dir.file("missing.xml"), "File not exisit\n"},
        {dir.file("rtu.xml"), "The profile protocol is inconsistent with the software protocol!\n"},
        {dir.file("broken.xml"), "Cannot open \"" + dir.file("broken.xml") + "\": it is not well-formed XML"},
        {dir.path(), "File not exisit\nkorvanctl: cannot open the project file '" + dir.path() +
                         "': it is a folder, not a file\n"},
        {dir.file(std::string(300, 'n') + ".xml"), "File not exisit\nkorvanctl: cannot open the project file '" +
                                                       dir.file(std::string(300, 'n') + ".xml") +
                                                       "': the path is too long\n"},
    };
    for (const Case& c : cases) {
        const auto result = runKorvanctl({"--model", "vela-3h-tcp", "show", c.file});
        // Every refusal exits 65 and writes nothing to standard output.
        EXPECT_EQ(result.exitStatus, 65) << c.file;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

TEST(KorvanctlProject, UsageErrorsExit64WithAUsageTextAndTouchNothing) {
    test::TempDir dir;
    const std::string path = dir.file("p.xml");
    // Each case lacks or misuses something: no words, no model, an unknown model, --serial for a
    // TCP model, --gateway for the RTU model, no -o, an extra word, an unknown command, or a port
    // above 65535.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"new", "-o", path},
        {"--model", "vela-9h", "new", "-o", path},
        {"--model", "vela-1h-tcp", "--serial", "/dev/ttyUSB0", "new", "-o", path},
        {"--model", "vela-3h-rtu", "--gateway", "127.0.0.1", "new", "-o", path},
        {"--model", "vela-1h-tcp", "new"},
        {"--model", "vela-1h-tcp", "new", "-o", path, "extra"},
        {"--model", "vela-1h-tcp", "frobnicate"},
        {"--model", "vela-1h-tcp", "--gateway", "127.0.0.1:99999", "new", "-o", path},
    };
    for (const auto& words : cases) {
        const auto result = runKorvanctl(words);
        EXPECT_EQ(result.exitStatus, 64) << (words.empty() ? "(no words)" : words.back());
        EXPECT_NE(result.err.find("usage: korvanctl"), std::string::npos);
    }
    // The path used by most cases must not exist after all of them.
    EXPECT_FALSE(std::ifstream(path).good()) << "a usage error never writes";

    // --help is not an error: it exits 0 and lists the commands.
    const auto help = runKorvanctl({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("show FILE"), std::string::npos);
}

// What stands where a file is expected is neither replaced nor read (a FIFO is not waited on),
// and the refusal says what it is.
TEST(KorvanctlProject, NoCommandReplacesOrReadsWhatIsNotAFile) {
    test::TempDir dir;
    const std::string input = dir.file("p.xml");
    ASSERT_EQ(runKorvanctl({"--model", "vela-3h-tcp", "new", "-o", input}).exitStatus, 0);
    // Gives each kind a target of its own: target0, target1, and so on.
    int made = 0;
    for (const test::NonFileKind& kind : test::nonFileKinds()) {
        const std::string target = dir.file("target" + std::to_string(made++));
        std::string why;
        // A kind the host cannot make is reported in gtest's skip style and passed over.
        if (!kind.make(target, why)) {
            std::cout << "[ SKIPPED  ] " << kind.name << ": " << why << "\n";
            continue;
        }
        // The node's identity before the commands; it is compared after each one.
        const test::NodeIdentity before = test::nodeAt(target);
        // Three commands write to the target and show reads it.
        const std::vector<std::vector<std::string>> commands{
            {"--model", "vela-3h-tcp", "new", "--force", "-o", target},
            {"--model", "vela-3h-tcp", "automap", input, "-o", target},
            {"--model", "vela-3h-tcp", "export", input, "-o", target},
            {"--model", "vela-3h-tcp", "show", target},
        };
        for (const auto& words : commands) {
            // words[2] is the command name, after --model and its value.
            SCOPED_TRACE(words[2] + " onto a " + kind.name);
            const auto result = runKorvanctl(words, 20);
            EXPECT_NE(result.exitStatus, 0);
            EXPECT_NE(result.err.find(target), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(kind.phrase), std::string::npos) << result.err;
            // Each refusal names the target and its kind, and the node must be unchanged.
            EXPECT_EQ(test::nodeAt(target), before);
        }
    }
}

TEST(KorvanctlProject, NewReportsAFileItCannotWrite) {
    test::TempDir dir;
    const auto result = runKorvanctl({"--model", "vela-3h-tcp", "new", "-o", dir.file("missing/p.xml")});
    // The output's folder does not exist, so the save fails with exit status 1.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("Cannot save the project"), std::string::npos) << result.err;
}

} // namespace
} // namespace korvan
