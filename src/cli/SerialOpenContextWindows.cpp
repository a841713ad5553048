#include "WatchedLink.h"
#include "os/SerialPortList.h"

#include <algorithm>

namespace korvan::cli {

// Windows gives a port to one program at a time and has no device permissions to mend: a port
// that is listed but does not open is in use.
std::string serialOpenContext(const std::string& device) {
    const auto ports = os::listSerialPorts();
    const bool listed = std::any_of(ports.begin(), ports.end(), [&](const os::SerialPortInfo& port) {
        return port.name == device || "\\\\.\\" + port.name == device;
    });
    if (!listed)
        return "cannot open " + device +
               ": there is no such port (is the adapter plugged in? the Device Manager lists the COM ports "
               "under "
               "Ports)";
    return "cannot open " + device + " as a serial port (in use by another program, or no serial port?)";
}

} // namespace korvan::cli
