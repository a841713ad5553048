// The Modbus side of a project file: the register map, the poll budget, the value ages and
// the writers of the map (aligned text, CSV, JSON), the workbook's map sheet and the Modbus
// View's scan plan. A file can hold any number in any item; besides the sanitizers' findings
// (and libFuzzer's memory limit) it fails when the map holds a value the gateway cannot hold,
// when its size follows a number in the file rather than the gateway's memories, when a
// kind of warning is not capped, when a budget's times are not finite or its texts overflow,
// and when the JSON does not read back.
#include "export/RegisterMapFile.h"
#include "export/WorkbookContent.h"
#include "mapping/GatewayCapacity.h"
#include "mapping/PollBudget.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapTable.h"
#include "model/CProductTarn.h"
#include "plc/PlcScanner.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"
#include "support/ProjectChecks.h"
#include "support/WorkFolder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace korvan::fuzz {
namespace {

// The registers a map can have: the two memories' 5,000 bytes and one use's reach past the end.
constexpr std::size_t registerBound = (SendMemoryLast + LongestMemoryUse) / 2 + 1;
// Seven kinds of warning, each shown at most WarningCap::PerKind times and counted in one line.
constexpr std::size_t warningBound = 7 * (WarningCap::PerKind + 1);

void checkMap(const RegisterMap& map) {
    expect(map.registers.size() <= registerBound, "the map has no more registers than the memories hold");
    expect(map.warnings.size() <= warningBound, "each kind of warning is capped");
    for (const RegisterMapValue& value : map.values) {
        const bool send = value.memory == RegisterMapValue::Memory::Send;
        expect(value.length > 0 && value.length <= LongestMemoryUse, "a value is a length the gateway holds");
        expect(send ? value.address >= SendMemoryFirst &&
                          value.address + value.length - 1 <= SendMemoryLast + LongestMemoryUse
                    : value.address >= ReceiveMemoryFirst &&
                          value.address + value.length - 1 <= ReceiveMemoryLast + LongestMemoryUse,
               "a value lies in its memory");
        for (const std::size_t mark : value.warnings)
            expect(mark < map.warnings.size(), "a value's warning is one of the map's");
    }
    for (const RegisterMapRow& row : map.registers)
        for (const std::size_t mark : row.warnings)
            expect(mark < map.warnings.size(), "a register's warning is one of the map's");
}

void checkBudgets(const std::vector<ChannelBudget>& budgets, bool fileHoldsOverflowText) {
    for (const ChannelBudget& budget : budgets) {
        expect(std::isfinite(budget.bestMs) && std::isfinite(budget.worstMs) &&
                   std::isfinite(budget.clearedAfterMs),
               "a budget's times are finite");
        expect(budget.bestMs >= 0 && budget.worstMs >= 0 && budget.clearedAfterMs >= 0,
               "a budget's times are not negative");
        std::size_t leftOut = 0;
        for (const std::string& flag : budget.flags)
            leftOut += flag.ends_with("; left out") ? 1 : 0;
        // The channel's four parameters, and three capped kinds of a command's numbers.
        expect(leftOut <= 4 + 3 * WarningCap::PerKind,
               "a budget's flags of numbers the gateway cannot hold are capped");
        // The lines carry the file's own names, which may hold that text themselves.
        if (fileHoldsOverflowText)
            continue;
        for (const std::string& line : budgetLines(budget))
            expect(line.find("-9223372036854775808") == std::string::npos,
                   "a budget's times do not overflow");
    }
}

void checkJson(const std::string& text) {
    const bool parsed = nlohmann::json::accept(text);
    expectNamed("map-json", parsed, "the map's JSON reads back");
}

void mapOf(GatewayModel model, std::string_view file) {
    WorkFolder::instance().empty();
    CProductTarn product;
    if (!openProjectBytes(product, model, file, "opened.xml"))
        return;
    RegisterMap map = buildRegisterMap(product);
    checkMap(map);
    const std::vector<ChannelBudget> budgets = PollBudget::ofProduct(product);
    checkBudgets(budgets, file.find("-9223372036854775808") != std::string_view::npos);
    const std::vector<ValueAge> ages = valueAges(map, budgets);
    expect(ages.size() == map.values.size(), "every value has its age");
    for (const MapTable& table : {valueTable(map, &ages), registerTable(map)}) {
        static_cast<void>(alignedText(table));
        static_cast<void>(csvText(table));
        checkJson(jsonText(table, map.warnings));
    }
    const SheetContent sheet = buildRegisterMapSheet(product);
    static_cast<void>(sheet);
    const PlcScanner scanner(std::move(map));
    expect(scanner.plan().size() <= registerBound,
           "the scan plan reads no more spans than there are registers");
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::fuzz::FuzzInput input(data, size);
    const korvan::GatewayModel model = korvan::fuzz::modelFromByte(input.byte());
    const auto rest = input.rest();
    korvan::fuzz::mapOf(model, std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    return 0;
}
