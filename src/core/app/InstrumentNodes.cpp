/*
 * Turns instruments from a device scan or from a CSV instrument list into nodes of a gateway
 * project, writes a scan as such a list, lists a project's nodes as instruments, and checks a scan
 * against the nodes a project expects. A list is read in stages: csvRows splits the text,
 * listColumns finds the header columns, readInstrument reads each row, and duplicates of a channel
 * and address are refused. readInstrumentList then drops every instrument if any row failed.
 * addInstrumentNodes first runs refusalOf over the whole request, which also groups instruments by
 * channel and picks each channel's mode, and only then adds nodes, commands and mappings.
 * checkDevices indexes the scan by channel and address, asks checkInstrument about each expected
 * node, and reports every device no node accounted for as extra.
 */
#include "app/InstrumentNodes.h"

#include "base/CsvCell.h"
#include "base/Decimal.h"
#include "base/PackedAscii.h"
#include "base/Prompt.h"
#include "hart/HartCommandCatalogue.h"
#include "mapping/AutoMapping.h"
#include "mapping/CatalogueLengths.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <algorithm>
#include <map>
#include <set>

namespace korvan {
namespace {

// At most this many rows: three channels of 15 devices leave plenty of room for comments.
constexpr std::size_t MaximumRows = 1000;
// readCommands accepts up to this many commands for one node and refuses the next one.
constexpr std::size_t MaximumCommandsPerNode = 16;

// Only the ASCII letters a-z change, and every other byte is kept as it is, so a non-ASCII tag
// still reaches the packAscii check unchanged.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Spaces and tabs go from both ends, and a carriage return also goes from the end, where a CRLF
// line ending leaves one. Newlines are kept.
std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// The rows of a CSV text, quoted cells unquoted and the apostrophe that keeps a spreadsheet
// from taking a cell for a formula taken off; each row with its first line number.
struct CsvRow {
    // The line on which the row starts, counting from 1. A quoted cell that spans lines pushes the
    // numbers of the later rows up, so error messages still point at the right line of the text.
    int line = 0;
    std::vector<std::string> cells;
};

// Reads the text one character at a time. quoted is true while inside quotes, cellQuoted records
// that the current cell was quoted so its spaces are kept, and line counts every newline,
// including those inside quoted cells. On an error it sets error and returns no rows.
std::vector<CsvRow> csvRows(std::string_view text, std::string& error) {
    std::vector<CsvRow> rows;
    CsvRow row{1, {}};
    std::string cell;
    bool quoted = false;
    bool cellQuoted = false;
    int line = 1;
    // An unquoted cell is trimmed, while a quoted cell keeps its spaces. Either way the text
    // passes through csvCellValue before it is stored.
    const auto endCell = [&] {
        row.cells.emplace_back(csvCellValue(cellQuoted ? cell : trim(cell)));
        cell.clear();
        cellQuoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, so "a""b" reads as a"b, and the
            // second quote is skipped.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                // The closing quote ends quoting but not the cell. Any characters up to the next
                // comma are added without trimming, because cellQuoted stays set.
                quoted = false;
            } else {
                if (c == '\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted cell only when nothing but blanks came before it in the cell. The
        // blanks are dropped, so ` "x"` reads as x, while ab"c keeps its quote as a literal
        // character.
        if (c == '"' && trim(cell).empty()) {
            quoted = true;
            cellQuoted = true;
            cell.clear();
        } else if (c == ',') {
            endCell();
        } else if (c == '\n') {
            endCell();
            rows.push_back(std::move(row));
            // The next row starts on the line after the newline. Any newlines counted inside
            // quotes have already raised line.
            row = CsvRow{++line, {}};
            // The check comes after the row is stored, so reading stops on row 1001. Blank rows
            // count toward the limit.
            if (rows.size() > MaximumRows) {
                error = "the list has more than " + decimalText(MaximumRows) + " rows";
                return {};
            }
        } else if (c != '\r') {
            cell += c;
        }
    }
    if (quoted) {
        // Text that ends inside quotes is refused, naming the line on which the unclosed row
        // began.
        error = "line " + decimalText(row.line) + ": a quoted cell is not closed";
        return {};
    }
    // A last line without a newline is still a row. Text that ends in a newline adds no empty row
    // after it.
    if (!cell.empty() || !row.cells.empty()) {
        endCell();
        rows.push_back(std::move(row));
    }
    return rows;
}

bool blankRow(const CsvRow& row) {
    // A row with no cells, or with only empty cells. Such rows are skipped before the header and
    // between instruments.
    return std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& c) { return c.empty(); });
}

std::optional<int> numberIn(const std::string& text, int low, int high) {
    // At most five digits keeps the value at 99999 or below before decimalValue converts it.
    // Leading zeros are accepted, so "007" with the range 1-8 gives 7. Both ends of the range are
    // included.
    if (!isDigitsOnly(text) || text.size() > 5)
        return std::nullopt;
    const int value = decimalValue(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::string channelName(int channel) {
    // Channels are kept 0-based and named 1-based, so 0 gives "Channel1".
    return "Channel" + decimalText(channel + 1);
}

// Where the new commands start: after the highest data any command already uses.
MappingCounters countersAfterExisting(const CProductTarn& product) {
    // Every command of both node lists counts, whatever the channel's mode. For example, a receive
    // start of 20 with a length of 8 raises nextReceive to at least 28. The send end counts only
    // for commands that send data.
    MappingCounters counters;
    for (const CHartbus* channel : product.channels())
        for (const PtrList<COrlaNode>* list : {&channel->pointToPointNodes(), &channel->multiDropNodes()})
            for (const COrlaNode* node : *list)
                for (const COrlaCommand* command : node->commands()) {
                    using namespace command_item;
                    counters.nextReceive =
                        std::max(counters.nextReceive, command->itemIntValue(ReceiveMemoryStart) +
                                                           command->itemIntValue(ReceiveLengthBytes));
                    if (command->itemIntValue(SendLengthBytes) > 0)
                        counters.nextSend =
                            std::max(counters.nextSend, command->itemIntValue(SendMemoryStart) +
                                                            command->itemIntValue(SendLengthBytes));
                }
    return counters;
}

} // namespace

std::vector<Instrument> instrumentsFromScan(const DeviceScanResult& result) {
    std::vector<Instrument> instruments;
    for (const ChannelScan& channel : result.channels)
        for (const ScannedAddress* found : channel.devices())
            if (!found->beyondGateway())
                instruments.push_back(
                    Instrument{channel.channel, found->address, found->tag ? found->tag->tag : "", {3}, 0});
    return instruments;
}

std::string instrumentListCsv(const DeviceScanResult& result) {
    // Unlike instrumentsFromScan, every device of the scan is written here, with no beyondGateway
    // filter. The channel is written 1-based, the way readInstrumentList reads it back.
    std::string text = "channel,polling address,tag,commands,long tag,manufacturer,device type,revisions,"
                       "unique identifier,descriptor\r\n";
    for (const ChannelScan& channel : result.channels)
        for (const ScannedAddress* found : channel.devices()) {
            const std::vector<std::string> row{decimalText(channel.channel + 1),
                                               decimalText(found->address),
                                               found->tag ? found->tag->tag : "",
                                               "3",
                                               found->longTag.value_or(""),
                                               manufacturerLabel(*found),
                                               decimalText(found->identity.deviceType),
                                               revisionsText(found->identity),
                                               uniqueIdText(found->identity),
                                               found->tag ? found->tag->descriptor : ""};
            // Each cell goes through csvCell, and every cell but the first is preceded by a comma.
            for (std::size_t c = 0; c < row.size(); ++c)
                text += (c == 0 ? "" : ",") + csvCell(row[c]);
            text += "\r\n";
        }
    return text;
}

namespace {

// The columns of an instrument list that Korvan reads; the others are ignored.
struct ListColumns {
    // The index of each column in the header row. A column stays empty when the header does not
    // name it.
    std::optional<std::size_t> channel;
    std::optional<std::size_t> address;
    std::optional<std::size_t> tag;
    std::optional<std::size_t> commands;
};

ListColumns listColumns(const CsvRow& header) {
    // Header names are trimmed and uppercased, so "Polling Address" matches. Where a name appears
    // twice, emplace keeps the first column. The alternatives are tried in the order given, and
    // commands is the only column that may be absent.
    std::map<std::string, std::size_t> columns;
    for (std::size_t c = 0; c < header.cells.size(); ++c)
        columns.emplace(upper(trim(header.cells[c])), c);
    const auto column = [&](std::initializer_list<const char*> names) -> std::optional<std::size_t> {
        for (const char* name : names)
            if (const auto found = columns.find(upper(name)); found != columns.end())
                return found->second;
        return std::nullopt;
    };
    return {column({"channel"}), column({"polling address", "address"}), column({"tag"}),
            column({"commands", "hart commands"})};
}

// "3;48" (or with slashes or spaces) as the node's commands; an error text for a word that is
// no HART command Korvan knows, or for too many.
std::string readCommands(std::string_view rest, std::vector<unsigned>& commands) {
    // The list is cleared first, so the default {3} is replaced. For "3; 48", the cut at ';' gives
    // 3, the cut at the space gives an empty word, which is skipped, and 48 follows. A cell made
    // only of separators leaves no commands.
    commands.clear();
    while (!rest.empty()) {
        const std::size_t cut = rest.find_first_of(";/ ");
        const std::string word = trim(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (word.empty())
            continue;
        const auto number = numberIn(word, 0, 254);
        // A word must be a number from 0 to 254 for which the catalogue knows at least one field.
        if (!number || HartCommandCatalogue::instance().fieldCount(*number) == 0)
            return "\"" + word + "\" is not a HART command Korvan knows";
        // The check comes before the push, so 16 commands are taken and the 17th is refused.
        if (commands.size() == MaximumCommandsPerNode)
            return "more than " + decimalText(MaximumCommandsPerNode) + " commands";
        commands.push_back(static_cast<unsigned>(*number));
    }
    return {};
}

// One row of the list as an instrument; an error text naming the row's line when a cell is
// not what the gateway can take.
std::string readInstrument(const CsvRow& row, const ListColumns& columns, int channels,
                           Instrument& instrument) {
    const std::string where = "line " + decimalText(row.line) + ": ";
    // A missing column or a row shorter than the header reads as an empty cell rather than
    // indexing past the row's end.
    const auto cellAt = [&](std::optional<std::size_t> c) {
        return c && *c < row.cells.size() ? row.cells[*c] : std::string();
    };
    instrument.line = row.line;
    const std::string channelText = cellAt(columns.channel);
    // "Channel2" reads as 2, as the tree names it.
    const std::string channelDigits = upper(channelText).starts_with("CHANNEL")
                                          ? trim(std::string_view(channelText).substr(7))
                                          : channelText;
    const auto channel = numberIn(channelDigits, 1, channels);
    if (!channel)
        return where + "the channel \"" + channelText + "\" is not one of 1-" + decimalText(channels);
    instrument.channel = *channel - 1;
    const auto address = numberIn(cellAt(columns.address), 0, GatewayHighestAddress);
    if (!address)
        return where + "the polling address \"" + cellAt(columns.address) +
               "\" is not one of 0-15, the addresses the gateway polls";
    instrument.address = *address;
    // The tag is uppercased before it is checked. An empty tag is allowed, and one longer than 8
    // characters, or one that packAscii refuses, stops the list.
    instrument.tag = upper(cellAt(columns.tag));
    if (instrument.tag.size() > 8 || (!instrument.tag.empty() && !packAscii(instrument.tag)))
        return where + "the tag \"" + cellAt(columns.tag) +
               "\" is not a HART tag (at most 8 characters of packed ASCII)";
    // When the commands cell is empty, the instrument keeps its default command 3.
    if (const std::string commands = cellAt(columns.commands); !commands.empty())
        if (const std::string problem = readCommands(commands, instrument.commands); !problem.empty())
            return where + problem;
    return {};
}

InstrumentListRead readRows(std::string_view text, GatewayModel model) {
    InstrumentListRead read;
    std::vector<CsvRow> rows = csvRows(text, read.error);
    if (!read.error.empty())
        return read;
    // A spreadsheet may save a byte-order mark first.
    if (!rows.empty() && !rows.front().cells.empty() &&
        rows.front().cells.front().starts_with("\xEF\xBB\xBF"))
        rows.front().cells.front().erase(0, 3);
    // The header is the first row that is not blank.
    std::size_t header = 0;
    while (header < rows.size() && blankRow(rows[header]))
        ++header;
    if (header == rows.size()) {
        read.error = "the list is empty: it needs a header row naming channel, polling address and tag";
        return read;
    }
    const ListColumns columns = listColumns(rows[header]);
    if (!columns.channel || !columns.address || !columns.tag) {
        read.error = "line " + decimalText(rows[header].line) +
                     ": the header row must name the columns channel, polling address and tag";
        return read;
    }
    const int channels = channelTotal(model);
    // Keyed by the 0-based channel and the address, so "Channel2" on one row and "2" on another
    // collide.
    std::set<std::pair<int, int>> taken;
    for (std::size_t r = header + 1; r < rows.size(); ++r) {
        if (blankRow(rows[r]))
            continue;
        Instrument instrument;
        // The first bad row ends reading. Instruments read before it stay in read until
        // readInstrumentList clears them.
        if (read.error = readInstrument(rows[r], columns, channels, instrument); !read.error.empty())
            return read;
        if (!taken.insert({instrument.channel, instrument.address}).second) {
            read.error = "line " + decimalText(rows[r].line) + ": " + channelName(instrument.channel) +
                         " address " + decimalText(instrument.address) + " is listed twice";
            return read;
        }
        read.instruments.push_back(std::move(instrument));
    }
    return read;
}

} // namespace

InstrumentListRead readInstrumentList(std::string_view text, GatewayModel model) {
    // Partly read instruments are dropped here so a caller never sees half a list.
    InstrumentListRead read = readRows(text, model);
    // A refused list gives nothing: no part of it is taken.
    if (!read.error.empty())
        read.instruments.clear();
    return read;
}

namespace {

using InstrumentsByChannel = std::map<int, std::vector<const Instrument*>>;

// Why the instruments cannot become nodes of the project, or nothing; each channel's network
// mode is chosen on the way (an empty channel with one device at address 0 is point-to-point).
std::string refusalOf(const CProductTarn& product, const std::vector<Instrument>& instruments,
                      InstrumentsByChannel& byChannel, std::map<int, bool>& pointToPoint) {
    // First pass: each channel must exist and each address must be in range. The pointers stored
    // in byChannel point into instruments, which must outlive them.
    for (const Instrument& instrument : instruments) {
        if (product.channel(static_cast<std::size_t>(instrument.channel)) == nullptr)
            return channelName(instrument.channel) + " is not a channel of this gateway";
        if (instrument.address > GatewayHighestAddress)
            return channelName(instrument.channel) + " address " + decimalText(instrument.address) +
                   ": the gateway polls addresses 0-15 only";
        byChannel[instrument.channel].push_back(&instrument);
    }
    // A channel with no nodes becomes point-to-point only when exactly one instrument at address 0
    // is listed, and any other channel keeps its mode. For example, an empty channel given
    // addresses 0 and 1 is multi-drop, so address 0 is refused.
    for (const auto& [index, list] : byChannel) {
        const CHartbus& channel = *product.channel(static_cast<std::size_t>(index));
        const bool empty = channel.pointToPointNodes().empty() && channel.multiDropNodes().empty();
        const bool single = list.size() == 1 && list.front()->address == 0;
        pointToPoint[index] = empty ? single : channel.isPointToPoint();
        for (const Instrument* instrument : list) {
            if (pointToPoint[index] && instrument->address != 0)
                return channelName(index) + " is point-to-point: its device must be at address 0, not " +
                       decimalText(instrument->address);
            if (!pointToPoint[index] && instrument->address == 0)
                return channelName(index) + " is multi-drop with several devices: address 0 cannot be polled "
                                            "there (give the device an address from 1 to 15)";
        }
        if (pointToPoint[index] && list.size() > 1)
            return channelName(index) + " is point-to-point: it takes one device";
    }
    // Every listed instrument's commands are added to the channel's present command count before
    // comparing with MaxChannelCommands.
    for (const auto& [index, list] : byChannel) {
        int added = 0;
        for (const Instrument* instrument : list)
            added += static_cast<int>(instrument->commands.size());
        if (product.channel(static_cast<std::size_t>(index))->commandCount() + added > MaxChannelCommands)
            return channelName(index) + " cannot take that many commands (at most " +
                   decimalText(MaxChannelCommands) + ")";
    }

    return {};
}

} // namespace

std::string addInstrumentNodes(CProductTarn& product, const std::vector<Instrument>& instruments) {
    // Checked whole first, so that a refused change leaves the project as it was.
    InstrumentsByChannel byChannel;
    std::map<int, bool> pointToPoint;
    // byChannel and pointToPoint are filled by refusalOf and used below, so this check must run
    // first.
    if (std::string refusal = refusalOf(product, instruments, byChannel, pointToPoint); !refusal.empty())
        return refusal;
    MappingCounters counters = countersAfterExisting(product);
    // The prompt mapCommands gets: messages are discarded, every question is answered Yes and no
    // save file is chosen, so mapping runs without asking the user.
    class Silent : public Prompt {
        void message(std::string_view) override {}
        Answer ask(QuestionId, std::string_view, Buttons) override { return Answer::Yes; }
        std::optional<std::string> chooseSaveFile(const FileRequest&) override { return std::nullopt; }
    } silent;
    for (const auto& [index, list] : byChannel) {
        CHartbus& channel = *product.channel(static_cast<std::size_t>(index));
        // Only a channel with no nodes gets a mode. It is set before nodes are looked up or added,
        // so they go to the list of the chosen mode, and the network mode item is set to 0 for
        // point-to-point or 1 for multi-drop to match.
        if (channel.pointToPointNodes().empty() && channel.multiDropNodes().empty()) {
            channel.setMode(pointToPoint[index] ? PointToPointMode : MultiDropMode);
            (void)channel.setItemChoice(channel_item::NetworkMode, pointToPoint[index] ? 0 : 1);
        }
        for (const Instrument* instrument : list) {
            // When a node already has this address, its commands are left alone and only the tag
            // below is applied.
            COrlaNode* node =
                COrlaBus::findNodeIn(channel.currentNodes(), static_cast<std::uint32_t>(instrument->address));
            if (node == nullptr) {
                node = channel.addNode();
                if (node == nullptr)
                    continue;
                // The address is set only when addNode gave the new node a different one.
                if (node->address() != static_cast<std::uint32_t>(instrument->address))
                    (void)channel.setNodeAddress(node, decimalText(instrument->address));
                for (const unsigned number : instrument->commands) {
                    // Each command takes its receive length from the catalogue. Then mapCommands
                    // places the node's data, and the same counters are passed for every node of
                    // every channel.
                    COrlaCommand* command = node->addHartCommand(product.registries(), number);
                    (void)applyCatalogueLengths(*command);
                }
                mapCommands(*node, counters, silent);
            }
            // An empty tag leaves the node's present tag as it is.
            if (!instrument->tag.empty())
                node->setDeviceTag(instrument->tag);
        }
        // Runs once per channel, after all of its nodes have been added.
        channel.renumberChannelCommands();
    }
    return {};
}

void removeAllNodes(CProductTarn& product) {
    // Each mode is switched on in turn so that both node lists are emptied, by removing the first
    // node until none is left. The channel's original mode is then restored.
    for (CHartbus* channel : product.channels()) {
        const int mode = channel->mode();
        for (const int list : {PointToPointMode, MultiDropMode}) {
            channel->setMode(list);
            while (!channel->currentNodes().empty())
                channel->removeNode(channel->currentNodes().at(0));
        }
        channel->setMode(mode);
    }
}

std::vector<Instrument> instrumentsOfProject(const CProductTarn& product) {
    std::vector<Instrument> instruments;
    for (const CHartbus* channel : product.channels())
        for (const COrlaNode* node : channel->currentNodes()) {
            Instrument instrument{
                channel->channelIndex(), static_cast<int>(node->address()), node->deviceTag(), {}, 0};
            for (const COrlaCommand* command : node->commands())
                instrument.commands.push_back(command->commandNumber());
            instruments.push_back(std::move(instrument));
        }
    return instruments;
}

bool DeviceCheck::failed() const {
    // Missing, WrongTag and Moved fail the check. Matches, Extra and NoTag do not.
    return std::any_of(lines.begin(), lines.end(), [](const DeviceCheckLine& line) {
        return line.kind == DeviceCheckLine::Kind::Missing || line.kind == DeviceCheckLine::Kind::WrongTag ||
               line.kind == DeviceCheckLine::Kind::Moved;
    });
}

namespace {

using FoundDevices = std::map<std::pair<int, int>, const ScannedAddress*>;

std::string foundTag(const ScannedAddress* device) {
    // Uppercased so that comparisons ignore case. Empty when the device gave no tag.
    return device->tag ? upper(device->tag->tag) : "";
}

// What the scan says of one expected node: one line, or two where another device answers at
// its address and its own answers elsewhere.
std::vector<DeviceCheckLine> checkInstrument(const Instrument& instrument, const ScannedAddress* atAddress,
                                             const FoundDevices& found) {
    using Kind = DeviceCheckLine::Kind;
    std::vector<DeviceCheckLine> lines;
    const std::string node = channelName(instrument.channel) + " " + nodeNameFor(instrument.address);
    const std::string wanted = upper(instrument.tag);
    // A node without a tag can only be checked for presence: it is Missing when nothing answers
    // and NoTag when something does.
    if (wanted.empty()) {
        if (atAddress == nullptr)
            lines.push_back(
                {Kind::Missing, instrument.channel, instrument.address,
                 node + ": missing, no device answers at address " + decimalText(instrument.address)});
        else
            lines.push_back({Kind::NoTag, instrument.channel, instrument.address,
                             node + ": " + foundTag(atAddress) + " answers (the node names no tag)"});
        return lines;
    }
    if (atAddress != nullptr && foundTag(atAddress) == wanted) {
        lines.push_back(
            {Kind::Matches, instrument.channel, instrument.address, node + " " + wanted + ": found"});
        return lines;
    }
    // Where the expected device answers instead, if anywhere.
    const ScannedAddress* elsewhere = nullptr;
    std::pair<int, int> elsewhereAt;
    // Takes the first other position, in ascending channel and address order, whose device has the
    // wanted tag. The node's own address is excluded.
    for (const auto& [at, device] : found)
        if (foundTag(device) == wanted && at != std::pair{instrument.channel, instrument.address}) {
            elsewhere = device;
            elsewhereAt = at;
            break;
        }
    // Up to two lines result. For example, if PT101 is expected at Channel1 address 2, TT5 answers
    // there and PT101 answers at address 4, the lines are WrongTag and then Moved.
    if (atAddress != nullptr)
        lines.push_back({Kind::WrongTag, instrument.channel, instrument.address,
                         node + ": expected " + wanted + ", found " + foundTag(atAddress)});
    if (elsewhere != nullptr)
        lines.push_back({Kind::Moved, instrument.channel, instrument.address,
                         node + " " + wanted + ": found at " + channelName(elsewhereAt.first) + " address " +
                             decimalText(elsewhereAt.second)});
    else if (atAddress == nullptr)
        lines.push_back({Kind::Missing, instrument.channel, instrument.address,
                         node + " " + wanted + ": missing, no device answers at address " +
                             decimalText(instrument.address)});
    else
        lines.push_back({Kind::Missing, instrument.channel, instrument.address,
                         node + " " + wanted + ": missing, no device with this tag answers"});
    return lines;
}

} // namespace

DeviceCheck checkDevices(const std::vector<Instrument>& expected, const DeviceScanResult& scan) {
    // Expected nodes on channels the scan did not cover are skipped, so they are never reported
    // missing. Extra lines come after all node lines, in channel and address order.
    DeviceCheck check;
    using Kind = DeviceCheckLine::Kind;
    std::set<int> scanned;
    FoundDevices found;
    for (const ChannelScan& channel : scan.channels) {
        scanned.insert(channel.channel);
        for (const ScannedAddress* device : channel.devices())
            found[{channel.channel, device->address}] = device;
    }
    std::set<std::pair<int, int>> accounted;
    for (const Instrument& instrument : expected) {
        if (scanned.count(instrument.channel) == 0)
            continue;
        const auto here = found.find({instrument.channel, instrument.address});
        const ScannedAddress* atAddress = here != found.end() ? here->second : nullptr;
        // Only an address where a node expects a device and one answers counts as accounted. Every
        // other found device is reported as extra below, by its tag or, if it has none, by its
        // unique identifier.
        if (atAddress != nullptr)
            accounted.insert({instrument.channel, instrument.address});
        for (DeviceCheckLine& line : checkInstrument(instrument, atAddress, found))
            check.lines.push_back(std::move(line));
    }
    for (const auto& [at, device] : found) {
        if (accounted.count(at) != 0)
            continue;
        check.lines.push_back(
            {Kind::Extra, at.first, at.second,
             channelName(at.first) + " address " + decimalText(at.second) + ": extra device " +
                 (foundTag(device).empty() ? uniqueIdText(device->identity) : foundTag(device)) +
                 ", no node expects it"});
    }
    return check;
}

} // namespace korvan
