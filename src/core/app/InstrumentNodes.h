#pragma once

#include "model/GatewayModel.h"
#include "tools/DeviceScan.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvan {

class CProductTarn;

// The devices a project should have: from a scan, or from the engineer's instrument list (a
// CSV with a header row naming at least the columns channel, polling address and tag, and
// optionally the HART commands to poll, "3;48"). Turned into nodes, each keeps its tag.

struct Instrument {
    int channel = 0; // 0-based
    int address = 0;
    std::string tag;
    std::vector<unsigned> commands{3};
    int line = 0; // in the list it came from; 0 for a scan
};

// The devices a scan found at the addresses the gateway polls (0-15), each polling command 3.
[[nodiscard]] std::vector<Instrument> instrumentsFromScan(const DeviceScanResult& result);

// The instrument list as CSV: the header "channel,polling address,tag,commands,long tag,
// manufacturer,device type,revisions,unique identifier,descriptor", one row per device found.
// Cells that would start a formula are quoted.
[[nodiscard]] std::string instrumentListCsv(const DeviceScanResult& result);

struct InstrumentListRead {
    std::vector<Instrument> instruments;
    std::string error; // "line 4: ..." ; empty when the list was read whole
};
// Reads an instrument list for the model: unknown columns are ignored; the first bad row
// refuses the whole list with its line number.
[[nodiscard]] InstrumentListRead readInstrumentList(std::string_view text, GatewayModel model);

// Adds a node per instrument to the product as one change: its polling address, its tag and
// its commands, each command's receive length from the catalogue's reply layout and its
// addresses after those the project uses. A channel whose nodes are one device at address 0
// is point-to-point, any other multi-drop; a channel that has nodes already keeps its mode,
// and a node already at an address gets the tag only. Answers the problem that refused the
// whole change (nothing is changed then), else an empty text.
[[nodiscard]] std::string addInstrumentNodes(CProductTarn& product,
                                             const std::vector<Instrument>& instruments);

// A new project made from devices starts with no nodes: the template's sample node goes.
void removeAllNodes(CProductTarn& product);

// The expected devices of a project: each node of the current mode, with its tag.
[[nodiscard]] std::vector<Instrument> instrumentsOfProject(const CProductTarn& product);

// Check Devices: one line per finding, in the words korvanctl prints.
struct DeviceCheckLine {
    enum class Kind { Matches, WrongTag, Moved, Missing, Extra, NoTag };
    Kind kind = Kind::Matches;
    int channel = 0; // 0-based
    int address = 0;
    std::string text;
};
struct DeviceCheck {
    std::vector<DeviceCheckLine> lines;
    // A node's device is missing, or another device answers at its address.
    [[nodiscard]] bool failed() const;
};
[[nodiscard]] DeviceCheck checkDevices(const std::vector<Instrument>& expected,
                                       const DeviceScanResult& found);

} // namespace korvan
