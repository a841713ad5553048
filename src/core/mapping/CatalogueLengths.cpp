/*
 * Derives HART command data lengths from the command catalogue and a built-in request table,
 * writes them into commands, and checks the mapped receive lengths against them. catalogueLengths
 * feeds both applyCatalogueLengths, which edits a command's length items, and
 * receiveLengthWarnings, which walks the mapped commands with forEachMappedCommand. WarningCap
 * limits how many texts of each kind are kept, and one summary line per kind reports the rest.
 */
#include "mapping/CatalogueLengths.h"

#include "base/Decimal.h"
#include "hart/HartCommandCatalogue.h"
#include "mapping/GatewayCapacity.h"
#include "mapping/MappingCollector.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvan {
namespace {

using namespace command_item;

// The data bytes of the HART requests that carry any, as the command tables lay them out.
// Write commands send what their reply gives back; command 9 asks for its eight slots and
// command 33 for its four.
constexpr std::array<std::pair<unsigned, int>, 47> requestBytes{{
    {6, 2},   {9, 8},  {11, 6},  {17, 24}, {18, 21}, {19, 3},   {22, 32}, {33, 4}, {34, 4}, {35, 9},
    {38, 2},  {39, 1}, {40, 4},  {44, 1},  {45, 4},  {46, 4},   {47, 1},  {49, 3}, {51, 4}, {52, 1},
    {53, 2},  {54, 1}, {55, 5},  {56, 4},  {58, 21}, {59, 1},   {60, 1},  {62, 4}, {63, 1}, {64, 5},
    {65, 10}, {66, 6}, {67, 6},  {68, 6},  {69, 2},  {70, 1},   {71, 1},  {79, 8}, {80, 1}, {81, 1},
    {82, 7},  {83, 1}, {107, 4}, {108, 1}, {109, 1}, {113, 13}, {114, 1},
}};

// This is the largest length that counts as a receive length here; the catalogue reply is clamped
// to it, and map lengths above it are skipped by the warnings.
constexpr int MaximumLength = 255;

// When the byte item is missing nothing is written, not even the word item. The changed flag is
// raised only when stored text actually differs, so applying the same lengths twice reports no
// change the second time.
void setLength(COrlaCommand& command, std::size_t bytesItem, std::size_t wordsItem, int bytes,
               bool& changed) {
    COrlaItem* item = command.items().exactlyAt(bytesItem);
    if (item == nullptr)
        return;
    const std::string text = decimalText(bytes);
    if (item->value() != text) {
        item->setValue(text);
        changed = true;
    }
    if (COrlaItem* words = command.items().exactlyAt(wordsItem)) {
        // The word count is rounded up: 21 bytes give 11 words.
        const std::string wordText = decimalText((bytes + 1) / 2);
        if (words->value() != wordText) {
            words->setValue(wordText);
            changed = true;
        }
    }
}

// Example: 1 gives "1 byte" and 21 gives "21 bytes".
std::string byteCount(int bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

// The reply length is where the catalogue's last field ends. Fields at byte 0 with length 1 and at
// byte 1 with length 4 give 5. A command without fields, or whose fields end at 0, has no receive
// length.
CatalogueLengths catalogueLengths(unsigned hartCommand) {
    CatalogueLengths lengths;
    const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
    const int number = static_cast<int>(hartCommand);
    int end = 0;
    for (const HartFieldInfo& field : catalogue.fields(number))
        end = std::max(end, field.startByte + field.length);
    if (end > 0)
        lengths.receive = std::min(end, MaximumLength);
    // The table is scanned in full. A command not found there, or one that carries no request
    // data, keeps a send length of 0.
    if (!carriesNoRequestData(hartCommand))
        for (const auto& [command, bytes] : requestBytes)
            if (command == hartCommand)
                lengths.send = bytes;
    return lengths;
}

bool applyCatalogueLengths(COrlaCommand& command) {
    const CatalogueLengths lengths = catalogueLengths(command.commandNumber());
    bool changed = false;
    // An Advanced command's data are its segments: its receive length is not used.
    if (lengths.receive && !command.isAdvanced())
        setLength(command, ReceiveLengthBytes, ReceiveLengthWords, *lengths.receive, changed);
    // A command that carries request data but is missing from the table gets its send length set
    // to 0.
    if (!carriesNoRequestData(command.commandNumber()))
        setLength(command, SendLengthBytes, SendLengthWords, lengths.send, changed);
    return changed;
}

std::vector<std::string> receiveLengthWarnings(const CProductTarn& product) {
    // The kind values index the cap's counters and also set the order of the summary lines.
    enum Kind : std::size_t { Nothing, Short, Long, Kinds };
    std::vector<std::string> warnings;
    WarningCap cap;
    const auto add = [&](Kind kind, std::string text) {
        if (cap.admit(kind))
            warnings.push_back(std::move(text));
    };
    forEachMappedCommand(product, [&](const CHartbus& channel, const COrlaNode& node,
                                      const COrlaCommand& command) {
        const COrlaItem* mode = command.items().exactlyAt(OutputMode);
        const COrlaItem* received = command.items().exactlyAt(ReceiveLengthBytes);
        // Advanced commands, commands without a receive length item, and commands whose output
        // mode is "Disable" get no warning.
        if (command.isAdvanced() || received == nullptr || (mode != nullptr && mode->value() == "Disable"))
            return;
        const std::string name = channel.busName() + " " + node.nodeName() + " " + command.commandName();
        const int length = decimalValue(received->value());
        // A length the gateway cannot hold is warned about, and left out, with the map's numbers.
        if (length < 0 || length > MaximumLength)
            return;
        // With no catalogue reply length, only the 0-byte case can warn. A length equal to the
        // reply length is accepted silently.
        const std::optional<int> reply = catalogueLengths(command.commandNumber()).receive;
        if (length == 0)
            add(Nothing, name + " receives 0 bytes: the PLC gets none of its data");
        else if (reply && length < *reply)
            add(Short, name + " receives " + byteCount(length) + " of the " + byteCount(*reply) +
                           " its reply carries: the PLC gets only part of its data");
        else if (reply && length > *reply)
            add(Long, name + " receives " + byteCount(length) + ", more than the " + byteCount(*reply) +
                          " its reply carries: the bytes after them hold nothing");
    });
    // The summary lines come after all the per-command texts: one for each kind whose cap still
    // holds texts it did not admit.
    for (std::size_t kind = Nothing; kind < Kinds; ++kind)
        if (const std::size_t more = cap.more(kind); more > 0)
            warnings.push_back(moreWarningsText(more));
    return warnings;
}

} // namespace korvan
