#include "ProgramRun.h"
#include "app/AppState.h"
#include "app/StartSequence.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "projectfile/ProjectFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;
using test::runKorvanctl;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Commands 3 (25 reply bytes) and 48 (7 request bytes) on one node, laid out by automap, so
// the second command's data start on odd addresses.
class KorvanctlMap : public ::testing::Test {
protected:
    KorvanctlMap() {
        AppState state;
        CProductTarn product;
        startProduct(state, product, GatewayModel::Vela3hTcp);
        COrlaNode* node = product.channel(0)->addNode();
        for (unsigned number : {3u, 48u}) {
            COrlaCommand* command = node->addHartCommand(product.registries(), number);
            command->setItemInt(ReceiveLengthBytes, number == 3 ? 25 : 9);
            command->setItemInt(SendLengthBytes, number == 48 ? 7 : 0);
        }
        project = folder.file("p.xml");
        EXPECT_TRUE(saveToFile(product, project).ok);
        EXPECT_EQ(runKorvanctl({"--model", "vela-3h-tcp", "automap", project}).exitStatus, 0);
    }

    test::TempDir folder;
    std::string project;
};

TEST_F(KorvanctlMap, PrintsTheTagListAndTheRegistersWithWarningsOnStandardError) {
    const auto tags = runKorvanctl({"map", project});
    ASSERT_EQ(tags.exitStatus, 0) << tags.err;
    EXPECT_EQ(tags.out.rfind("Channel   Node  Command", 0), 0u) << tags.out;
    EXPECT_TRUE(contains(tags.out, "Primary Variable  ")) << tags.out;
    EXPECT_TRUE(contains(tags.out, "IEEE 754 float")) << tags.out;
    EXPECT_TRUE(contains(tags.out, "Request data")) << tags.out;
    EXPECT_TRUE(contains(tags.err, "korvanctl: warning: register 12 holds data of two commands")) << tags.err;
    EXPECT_TRUE(contains(tags.err, "starts at the odd memory address")) << tags.err;

    const auto registers = runKorvanctl({"map", project, "--registers"});
    ASSERT_EQ(registers.exitStatus, 0) << registers.err;
    EXPECT_EQ(registers.out.rfind("Register  Memory", 0), 0u) << registers.out;
    EXPECT_TRUE(contains(registers.out, "Channel1 Node(0) Command ID3 data byte 0")) << registers.out;
    EXPECT_TRUE(contains(registers.out, "Channel1 Node(0) Command ID48 request byte 6")) << registers.out;
}

// The files are read back by the readers scripts use, not by our own code.
TEST_F(KorvanctlMap, CsvAndJsonReadBackWithPythonsOwnModules) {
#ifndef KORVAN_PYTHON3
    GTEST_SKIP() << "no python3";
#else
    const std::string csvPath = folder.file("map.csv");
    const std::string jsonPath = folder.file("map.json");
    const std::string registersPath = folder.file("registers.csv");
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"map", project, "-o", csvPath},
                                               {"map", project, "-o", jsonPath},
                                               {"map", project, "--registers", "-o", registersPath}}) {
        const auto written = runKorvanctl(arguments);
        EXPECT_EQ(written.exitStatus, 0) << written.err;
        EXPECT_TRUE(written.out.empty()) << written.out;
        EXPECT_TRUE(contains(written.err, "warning:")) << written.err;
    }
    const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline='') as f:
    rows = list(csv.DictReader(f))
with open(sys.argv[2]) as f:
    data = json.load(f)
with open(sys.argv[3], newline='') as f:
    registers = list(csv.reader(f))
assert len(rows) == len(data['rows']), (len(rows), len(data['rows']))
for row, obj in zip(rows, data['rows']):
    assert int(row['Register']) == int(row['Memory']) // 2
    assert obj['Register'] == int(row['Register']) and obj['Field'] == row['Field']
pv = [r for r in rows if r['Field'] == 'Primary Variable'][0]
print(len(rows), pv['Command'], pv['Type'], pv['Order'], pv['Unit'] != '', len(data['warnings']) > 0,
      registers[0][0], registers[1][0])
)";
    const auto read = test::runProgram(KORVAN_PYTHON3, {"-c", script, csvPath, jsonPath, registersPath});
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    // 3: loop current, four units and four variables, one byte beyond them; 48: the three
    // fields within nine bytes and one cut short; its request.
    // A byte order starting with '-' would be a formula to a spreadsheet: it has an apostrophe.
    EXPECT_EQ(read.out, "15 3 IEEE 754 float '-A BC D- True True Register 0\n");
#endif
}

TEST_F(KorvanctlMap, RefusesAnOutputThatIsNeitherCsvNorJson) {
    const auto refused = runKorvanctl({"map", project, "-o", folder.file("map.txt")});
    EXPECT_EQ(refused.exitStatus, 64);
    EXPECT_TRUE(contains(refused.err, "neither .csv nor .json")) << refused.err;
}

} // namespace
} // namespace korvan
