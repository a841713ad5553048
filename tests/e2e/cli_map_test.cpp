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

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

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

// The cells of the CSV map's rows by their header, for a map without quoted cells.
std::vector<std::map<std::string, std::string>> csvRows(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        for (std::string cell; std::getline(cellStream, cell, ',');)
            cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < cells.size() && i < header.size(); ++i)
            row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// The template's command 3 in Basic has its floats across registers; after
// `automap --plc` the map warns of nothing and shows each float in two registers in ABCD
// order (CDAB with --cdab), at a PLC address of 40001 + its register.
TEST(KorvanctlPlcLayout, TheTemplatesFloatsLandOnTwoWholeRegistersEach) {
    test::TempDir folder;
    const std::string project = folder.file("t.xml");
    ASSERT_EQ(runKorvanctl({"--model", "vela-1h-tcp", "new", "-o", project}).exitStatus, 0);
    const auto before = runKorvanctl({"map", project});
    EXPECT_TRUE(contains(before.err, "starts at the odd memory address")) << before.err;

    for (const char* order : {"ABCD", "CDAB"}) {
        SCOPED_TRACE(order);
        const std::string laidOut = folder.file(std::string(order) + ".xml");
        std::vector<std::string> arguments{"automap", "--plc", project, "-o", laidOut};
        if (std::string(order) == "CDAB")
            arguments.emplace_back("--cdab");
        const auto run = runKorvanctl(arguments);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_TRUE(contains(run.err, "PLC Layout: 1 command laid out in segments")) << run.err;
        const std::string csv = folder.file(std::string(order) + ".csv");
        const auto map = runKorvanctl({"map", laidOut, "-o", csv});
        ASSERT_EQ(map.exitStatus, 0) << map.err;
        EXPECT_FALSE(contains(map.err, "warning")) << map.err;
        int floats = 0;
        for (const auto& row : csvRows(csv)) {
            if (row.at("Type") != "IEEE 754 float")
                continue;
            ++floats;
            EXPECT_EQ(row.at("Registers"), "2") << row.at("Field");
            EXPECT_EQ(row.at("Order"), order) << row.at("Field");
            const int reg = std::stoi(row.at("Register"));
            EXPECT_EQ(std::stoi(row.at("Memory")), 2 * reg);
            EXPECT_EQ(row.at("PLC Address"),
                      std::to_string(40001 + reg) + " (" + std::to_string(30001 + reg) + ")");
            if (row.at("Field") == "Primary Variable Loop Current") {
                EXPECT_EQ(row.at("Unit"), "mA");
            }
        }
        EXPECT_EQ(floats, 5);
    }
    const auto lone = runKorvanctl({"automap", "--cdab", project});
    EXPECT_EQ(lone.exitStatus, 64) << lone.err;
}

// A polled command that receives nothing is warned about by check, map and budget without
// changing their exit status; check --strict fails with 11.
TEST(KorvanctlReceiveLengths, ZeroLengthsAreWarnedAboutAndFailOnlyAStrictCheck) {
    test::TempDir folder;
    AppState state;
    CProductTarn product;
    startProduct(state, product, GatewayModel::Vela3hTcp);
    COrlaNode* node = product.channel(0)->addNode();
    node->addHartCommand(product.registries(), 48);
    const std::string project = folder.file("p.xml");
    ASSERT_TRUE(saveToFile(product, project).ok);
    const std::string warning =
        "korvanctl: warning: Channel1 Node(0) Command ID48 receives 0 bytes: the PLC gets "
        "none of its data";
    for (const char* command : {"check", "map", "budget"}) {
        const auto run = runKorvanctl({command, project});
        EXPECT_EQ(run.exitStatus, 0) << command << run.err;
        EXPECT_TRUE(contains(run.err, warning)) << command << run.err;
    }
    EXPECT_EQ(runKorvanctl({"check", "--strict", project}).exitStatus, 11);
    // PLC Layout lays the command out from its reply, and the strict check passes.
    ASSERT_EQ(runKorvanctl({"automap", "--plc", project}).exitStatus, 0);
    const auto strict = runKorvanctl({"check", "--strict", project});
    EXPECT_EQ(strict.exitStatus, 0) << strict.err;
    EXPECT_FALSE(contains(strict.err, "warning")) << strict.err;
}

} // namespace
} // namespace korvan
