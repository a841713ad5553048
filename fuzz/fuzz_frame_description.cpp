// Frame descriptions and capture files from hostile bytes: what the Link Trace and korvanctl
// --trace describe and write is whatever the gateway sent. Byte 0 picks the port (bits 0-1)
// and the direction (bit 2); then a slice is the request an answer answers, and the rest is
// the frame. Besides the sanitizers' findings it fails when a description is empty or its line
// does not begin with it, and when the capture of the exchange (opened, the request sent, the
// frame sent or received, closed) is not a pcap file.
#include "link/FrameDescription.h"
#include "os/CaptureFile.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvan::fuzz {
namespace {

void describeOne(FuzzInput& input) {
    const std::uint8_t choice = input.byte();
    const auto port = static_cast<FramePort>(choice & 0x03);
    const bool sent = (choice & 0x04) != 0;
    const auto request = input.slice().bytes;
    const auto frame = input.rest();

    const FrameDescription description = describeFrame({port, sent, frame, request});
    expect(!description.text.empty(), "a frame without a description");
    expect(description.line().rfind(description.text, 0) == 0,
           "a line that does not begin with the description");

    os::KeptTraceRecord base;
    base.connection = 1;
    base.local = {0x7F000001, 40000};
    base.remote = {0x7F000001, port == FramePort::Configuration ? std::uint16_t{502} : std::uint16_t{18801}};
    base.link = port == FramePort::Serial   ? os::TraceLink::Serial
                : port == FramePort::Search ? os::TraceLink::Udp
                                            : os::TraceLink::Tcp;
    base.device = "/dev/ttyFUZZ";
    std::vector<os::KeptTraceRecord> records;
    for (const auto step :
         {os::TraceStep::Open, os::TraceStep::Send, os::TraceStep::Receive, os::TraceStep::Close}) {
        os::KeptTraceRecord record = base;
        record.step = step;
        if (step == os::TraceStep::Send)
            record.bytes.assign(request.begin(), request.end());
        if (step == os::TraceStep::Receive || (step == os::TraceStep::Close && sent))
            record.bytes.assign(frame.begin(), frame.end());
        records.push_back(record);
    }
    const std::string capture = os::captureBytes(records);
    expect(capture.size() >= 24 && static_cast<std::uint8_t>(capture[0]) == 0xD4 &&
               static_cast<std::uint8_t>(capture[1]) == 0xC3,
           "a capture that is not a pcap file");
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::fuzz::FuzzInput input(data, size);
    if (!input.empty())
        korvan::fuzz::describeOne(input);
    return 0;
}
