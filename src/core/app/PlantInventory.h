#pragma once

#include "app/GatewayOptions.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// One gateway of a plant's inventory file: the project it should hold and how it is reached.
struct InventoryEntry {
    int line = 0;            // in the file, from 1
    std::string projectPath; // relative to the inventory file's folder when not absolute
    std::string link;        // the link as written: HOST[:PORT] or a serial device
    GatewayOptions options;  // the model and the link
};

struct InventoryFile {
    std::vector<InventoryEntry> entries;
    std::vector<std::string> errors; // one per line that cannot be used, naming the line
};

// Reads an inventory: one gateway per line, its fields separated by commas,
//   PROJECT,MODEL,LINK[,MGMT-PORT]
// LINK is HOST[:PORT] for the TCP models (the configuration port, default 502; MGMT-PORT is
// the management port, default 18801) or a serial device (a path, /dev/...) for the
// Vela-3H-RTU. Blank lines and lines starting with # are skipped; blanks around a field are
// dropped; a line holding a NUL byte is refused. `folder` is where relative project paths are
// found.
[[nodiscard]] InventoryFile parseInventory(std::string_view text, const std::string& folder);
// The folder of an inventory file's path, where its relative project paths are found: "/"
// for a file in the root, empty for a bare name (the current folder).
[[nodiscard]] std::string inventoryFolder(std::string_view path);

// What verifying one gateway found.
struct GatewayVerdict {
    enum class Kind { Holds, Differs, Failed };
    Kind kind = Kind::Failed;
    std::size_t differences = 0;
    std::string message; // why it failed
};

// "holds", "differs: N" or "failed: MESSAGE".
[[nodiscard]] std::string verdictText(const GatewayVerdict& verdict);

// Runs `verify` for every entry, at most `jobs` at a time; the entries on one serial device
// run one after another, since a port takes one program at a time. The verdicts are in the
// entries' order.
[[nodiscard]] std::vector<GatewayVerdict>
verifyInventory(const std::vector<InventoryEntry>& entries, int jobs,
                const std::function<GatewayVerdict(std::size_t)>& verify);

} // namespace korvan
