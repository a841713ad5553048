/*
 * Tests the report helpers and the assembly of a commissioning report from ReportSources. The
 * first test fixes the PLC holding-register address format and how a saved time is taken from
 * project XML. The second loads the Vela-3H-TCP template into a product and fills each source by
 * hand. It then checks the section order, chosen facts, tables and signature lines. startProduct
 * runs before loadModelTemplate, which reads the INI file from KORVAN_BIN_DIR.
 */
#include "app/AppState.h"
#include "app/CommissioningReportAssembly.h"
#include "app/LoopCheck.h"
#include "app/StartSequence.h"
#include "model/CProductTarn.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(CommissioningReportAssembly, PlcAddressesAndTheSavedTime) {
    // A holding address is 40001 plus the zero-based index: 0 gives 40001 and 1499 gives 41500.
    EXPECT_EQ(plcHoldingAddress(0), "40001");
    EXPECT_EQ(plcHoldingAddress(1499), "41500");
    EXPECT_EQ(projectSavedTime("<Company><DateTime Value=\"2026-12-10 09:00:00\"/></Company>"),
              "2026-12-10 09:00:00");
    // With no DateTime element, or when the Value attribute has no closing quote, the result is
    // empty rather than partial.
    EXPECT_EQ(projectSavedTime("<Company/>"), "");
    EXPECT_EQ(projectSavedTime("<DateTime Value=\"unterminated"), "");
}

TEST(CommissioningReportAssembly, HoldsEverySectionInOrder) {
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    startProduct(state, product, GatewayModel::Vela3hTcp);
    // This is fatal because the register-map checks below index into what the template supplies.
    ASSERT_TRUE(loadModelTemplate(product, state, prompt, std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini"));
    ReportSources sources;
    sources.product = &product;
    sources.projectPath = "/plant/line 4.xml";
    sources.projectBytes = "abc";
    sources.gateway.address = "127.0.0.1:502";
    // A gateway that does not hold the project, with one difference, yields the fact "no: 1
    // difference (below)" and one table in the Gateway section.
    sources.gateway.holds = ReportGateway::Holds::No;
    sources.gateway.differences = {{"Channel1 Node(0)", "3", "1"}};
    LoopCheckOutcome outcome;
    LoopCheckRow row;
    row.channel = "Channel1";
    row.node = "Node(0)";
    row.tag = "Channel1 N0 C3 Primary Variable";
    row.finding.result = LoopResult::Differs;
    row.finding.cause = "the registers hold it in byte order CDAB, the map gives ABCD";
    outcome.rows.push_back(row);
    sources.loopCheck = &outcome;
    // Diagnosis is given for Channel1 only, yet the budget table has a row for each of the model's
    // three channels. Channel1's two values land in columns 1 and 2.
    sources.diagnosis = {{"Channel1", {{"System State machine", "FREE"}, {"Request times", "12"}}, ""}};
    sources.trace = TraceSummary{40, 1};
    sources.korvanVersion = "0.1";
    sources.date = "2026-12-13 16:00";
    const CommissioningReport report = assembleCommissioningReport(sources);
    std::vector<std::string> titles;
    for (const ReportSection& section : report.sections)
        titles.push_back(section.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Project", "Gateway", "Devices", "Register map", "Loop check",
                                                "Diagnosis and poll budget", "Trace", "Report"}));
    EXPECT_EQ(report.subtitle, "line 4.xml, 2026-12-13 16:00");
    EXPECT_EQ(report.sections[0].facts[1].second,
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The project bytes "abc" contain no DateTime element, so this Project fact shows a
    // placeholder.
    EXPECT_EQ(report.sections[0].facts[3].second, "(not recorded in the file)");
    EXPECT_EQ(report.sections[1].facts[3].second, "no: 1 difference (below)");
    ASSERT_EQ(report.sections[1].tables.size(), 1u);
    // The template's command 3: nine values, each with its PLC address.
    ASSERT_EQ(report.sections[3].tables.size(), 1u);
    EXPECT_EQ(report.sections[3].tables[0].rows.size(), 9u);
    EXPECT_EQ(report.sections[3].tables[0].rows[0][2], "40001");
    const ReportTable& loop = report.sections[4].tables.at(0);
    // resultColumn marks which column holds each row's result; here it is column 6, where the
    // Differs finding reads "differs".
    EXPECT_EQ(loop.resultColumn, 6);
    EXPECT_EQ(loop.rows.at(0)[6], "differs");
    const ReportTable& diagnosis = report.sections[5].tables.at(0);
    ASSERT_EQ(diagnosis.rows.size(), 3u); // the three channels' budgets
    EXPECT_EQ(diagnosis.rows[0][1], "FREE");
    EXPECT_EQ(diagnosis.rows[0][2], "12");
    EXPECT_EQ(report.signatures, (std::vector<std::string>{"Commissioned by", "Witnessed by"}));
}

} // namespace
} // namespace korvan
