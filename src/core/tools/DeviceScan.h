#pragma once

#include "base/OperationContext.h"
#include "hart/HartFrame.h"
#include "link/PrivateFrame.h"

#include <optional>
#include <string>
#include <vector>

namespace korvan {

class CodeTexts;
class GatewayLink;

// Finding the HART devices on a gateway's channels: which polling addresses answer, who
// answers there (command 0), and their tags (commands 13 and 20).

// The gateway polls addresses 0-15 only; HART 6 and 7 devices may sit at 16-63.
inline constexpr int GatewayHighestAddress = 15;

// One polling address tried.
struct ScannedAddress {
    int address = 0;
    bool answered = false;
    HartIdentity identity;
    std::string manufacturerName; // empty when the code table gives none
    std::optional<HartTagInfo> tag;
    std::optional<std::string> longTag; // only where the device answers command 20
    // What a device answered wrongly or not at all after command 0 ("no answer to command 13").
    std::string note;
    // The gateway cannot poll a device there.
    [[nodiscard]] bool beyondGateway() const { return answered && address > GatewayHighestAddress; }
};

struct ChannelScan {
    int channel = 0;                       // 0-based
    std::vector<ScannedAddress> addresses; // every address tried, in order
    [[nodiscard]] std::vector<const ScannedAddress*> devices() const;
};

struct DeviceScanResult {
    std::vector<ChannelScan> channels;
    bool stopped = false; // the context asked to stop; the result holds what was found so far
    std::string failure;  // empty on success: why the scan could not go on
};

struct DeviceScanOptions {
    std::vector<int> channels{0, 1, 2};         // 0-based
    int highestAddress = GatewayHighestAddress; // 15, or 63
};

// The manufacturer's name for the table: the code table's, else the code in decimal.
[[nodiscard]] std::string manufacturerLabel(const ScannedAddress& found);
// "7.1.1.1": universal, device, software and hardware revision.
[[nodiscard]] std::string revisionsText(const HartIdentity& identity);
// The unique identifier: manufacturer, device type and device ID in hexadecimal
// ("26-07-5A0001").
[[nodiscard]] std::string uniqueIdText(const HartIdentity& identity);

// The scan over the serial line's pass-through: short-frame command 0 to every address, then
// long-frame commands 13 and 20 to each device found; each channel is left with the leave
// request when its addresses are done (also after a stop). Nothing in the gateway's
// configuration changes. The link is opened and closed here. `names` may be null.
[[nodiscard]] DeviceScanResult scanOverPassThrough(GatewayLink& link, const DeviceScanOptions& options,
                                                   CodeTexts* names, const OperationContext& context = {});

// The HART reply inside a pass-through reply (4B L bytes...), or nothing when the reply is
// empty or holds no whole HART frame from a slave.
[[nodiscard]] std::optional<HartFrame> hartReplyIn(std::span<const std::uint8_t> passThroughReply);

// The table as CSV: a header row, then one row per address tried (devices and "no answer").
// The columns are those of the instrument list: channel, polling address, tag, long tag,
// manufacturer, device type, revisions, unique identifier, descriptor, status.
[[nodiscard]] std::string scanCsv(const DeviceScanResult& result);
// The same as a JSON document (valid UTF-8).
[[nodiscard]] std::string scanJson(const DeviceScanResult& result);
// The table as text for a terminal, one block per channel.
[[nodiscard]] std::string scanTable(const DeviceScanResult& result);

} // namespace korvan
