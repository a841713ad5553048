// vela-sim's --devices file. Byte 0 picks the number of channels (1 or 3, as the models have);
// the rest is the file, written to the work folder and read as vela-sim reads it. Besides the
// sanitizers' findings (and any exception, which would abort vela-sim) it fails when a file is
// neither taken nor refused with a reason that names it, when a device taken lies outside the
// model's channels and addresses or breaks a limit the reader claims, and when a device taken
// does not answer the HART commands a gateway polls with their full layout.
#include "HartDevices.h"
#include "hart/HartCommandCatalogue.h"
#include "support/Failure.h"
#include "support/WorkFolder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::fuzz {
namespace {

void checkDevices(std::uint8_t first, std::string_view text) {
    const int channels = (first & 1) != 0 ? 3 : 1;
    const std::string path = WorkFolder::instance().file("devices.json");
    writeWholeFile(path, text);
    std::string error;
    const std::optional<sim::DeviceSet> devices = sim::readDeviceFile(path, channels, error);
    if (!devices) {
        expect(error.starts_with(path + ": ") && error.size() > path.size() + 2,
               "a refused file is named with its fault");
        return;
    }
    expect(error.empty(), "a file taken has no fault");
    expect(devices->size() <= static_cast<std::size_t>(channels) * 64, "at most one device per address");
    for (const auto& [key, device] : *devices) {
        expect(key.first == device.channel && key.second == device.address, "a device sits at its own place");
        expect(device.channel >= 1 && device.channel <= channels, "a device's channel is one of the model's");
        expect(device.address >= 0 && device.address <= 63, "a device's address is a polling address");
        expect(device.tag.size() <= 8, "a tag has at most 8 characters");
        expect(std::isfinite(device.amplitude) && device.amplitude >= 0, "the wave's amplitude is a number");
        expect(std::isfinite(device.periodSeconds) && device.periodSeconds > 0,
               "the wave's period is positive");
        const double seconds = static_cast<double>(first) * 37.5;
        for (const int command : {0, 1, 2, 3, 9, 11, 12, 13, 48}) {
            const std::uint8_t request[] = {first, 1, 2, 3};
            const sim::DeviceReply reply = sim::deviceReply(device, command, request, seconds);
            int span = 0;
            for (const HartFieldInfo& field : HartCommandCatalogue::instance().fields(command))
                span = std::max(span, field.startByte + field.length);
            if (span == 0)
                expect(reply.responseCode == sim::CommandNotImplemented,
                       "an unknown command is not implemented");
            else
                expect(reply.data.size() == static_cast<std::size_t>(span),
                       "a reply has its command's layout");
        }
    }
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    korvan::fuzz::checkDevices(data[0], {reinterpret_cast<const char*>(data + 1), size - 1});
    return 0;
}
