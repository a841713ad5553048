/*
 * Tests planScan, which turns the register rows of a RegisterMap into RegisterSpan read requests.
 * Consecutive register numbers are merged into one request, a run longer than os::MaxReadRegisters
 * is split, and a run also breaks at ReceiveRegisterCount. The second test checks these rules
 * against the largest sample project by working out the minimum request count on its own.
 */
#include "mapping/RegisterMap.h"
#include "model/CProductTarn.h"
#include "os/ModbusClient.h"
#include "plc/ScanPlan.h"
#include "support/SampleProjects.h"

#include <gtest/gtest.h>
#include <set>

namespace korvan {
namespace {

// Builds a map with only register rows. Each row gets the number, twice the number in its second
// field, and empty or false values elsewhere.
RegisterMap mapOfRegisters(const std::vector<int>& numbers) {
    RegisterMap map;
    for (const int number : numbers)
        map.registers.push_back({number, number * 2, {}, false, {}});
    return map;
}

TEST(ScanPlan, MergesContiguousRegistersIntoRequestsOfAtMost125) {
    // The list holds a gap (2 to 4), a consecutive run across 1500, the values -1 and 2500 that
    // appear in no expected span, and below a run of 260 starting at 200.
    std::vector<int> registers{0, 1, 2, 4, 1498, 1499, 1500, 1501, 2499, 2500, -1};
    for (int r = 200; r < 200 + 260; ++r)
        registers.push_back(r);
    // Sorted so the rows reach planScan in ascending order; otherwise the pushed 200-run would
    // come after 2500.
    std::sort(registers.begin(), registers.end());
    // The 260 registers from 200 split as 125 + 125 + 10. The registers 1498-1501 are consecutive
    // but are planned as two spans, so the plan breaks between 1499 and 1500.
    const std::vector<RegisterSpan> expected{{0, 3},    {4, 1},    {200, 125}, {325, 125},
                                             {450, 10}, {1498, 2}, {1500, 2},  {2499, 1}};
    EXPECT_EQ(planScan(mapOfRegisters(registers)), expected);
    // An empty map yields no requests.
    EXPECT_TRUE(planScan(RegisterMap{}).empty());
}

// Minimal means: every used register read exactly once, no request longer than the protocol
// allows, and no more requests than the runs of contiguous registers need.
TEST(ScanPlan, TheMaximalProjectIsReadInTheMinimumNumberOfRequests) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    test::fillMaximalProject(product);
    const RegisterMap map = buildRegisterMap(product);
    const std::vector<RegisterSpan> plan = planScan(map);

    // These are the registers the plan must read: the row numbers from 0 to RegisterCount - 1,
    // with duplicates removed by the set.
    std::set<int> used;
    for (const RegisterMapRow& row : map.registers)
        if (row.number >= 0 && row.number < RegisterCount)
            used.insert(row.number);
    // Makes sure the project is large enough to force requests up to the size limit.
    ASSERT_GT(used.size(), 1000u);

    std::set<int> covered;
    for (const RegisterSpan& span : plan) {
        ASSERT_GE(span.count, 1);
        ASSERT_LE(span.count, os::MaxReadRegisters);
        // Each register of a span must be new to covered, so overlapping spans fail here.
        for (int r = span.first; r < span.first + span.count; ++r)
            EXPECT_TRUE(covered.insert(r).second) << "register " << r << " read twice";
    }
    EXPECT_EQ(covered, used);

    std::size_t minimum = 0;
    int runLength = 0;
    // Starts at -2 so the first register, even 0, never counts as continuing a run.
    int previous = -2;
    for (const int r : used) {
        // A run ends at a gap and also at ReceiveRegisterCount, where a new request starts even
        // though the numbers are consecutive.
        const bool continues = r == previous + 1 && (r == ReceiveRegisterCount) == false;
        if (!continues && runLength > 0) {
            // Ceiling division: a run of 260 needs (260 + 124) / 125 = 3 requests.
            minimum +=
                static_cast<std::size_t>((runLength + os::MaxReadRegisters - 1) / os::MaxReadRegisters);
            runLength = 0;
        }
        ++runLength;
        previous = r;
    }
    // Counts the last run, which no later register closes.
    minimum += static_cast<std::size_t>((runLength + os::MaxReadRegisters - 1) / os::MaxReadRegisters);
    EXPECT_EQ(plan.size(), minimum);
}

} // namespace
} // namespace korvan
