#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvan {

class COrlaCommand;
class CProductTarn;

// The data lengths a HART command's request and reply carry, as the catalogue lays them out.
struct CatalogueLengths {
    // The reply's data bytes (the two status bytes not counted), at most 255; nothing for a
    // command the catalogue does not describe.
    std::optional<int> receive;
    // The request's data bytes; 0 for a command that sends none.
    int send = 0;
};

[[nodiscard]] CatalogueLengths catalogueLengths(unsigned hartCommand);

// Writes the catalogue's lengths into a Basic command's receive length (and its word length),
// and, when the command carries request data, its send length. A command the catalogue does
// not describe keeps its receive length. Answers whether anything changed.
bool applyCatalogueLengths(COrlaCommand& command);

// A polled Basic command whose receive length hands the PLC nothing, or not the reply the
// catalogue describes: one text per command, in the order the gateway polls them.
[[nodiscard]] std::vector<std::string> receiveLengthWarnings(const CProductTarn& product);

} // namespace korvan
