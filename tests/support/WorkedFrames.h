#pragma once

#include "link/FrameDescription.h"
#include "link/PrivateFrame.h"

#include <string>
#include <vector>

namespace korvan::test {

// Frames of the configuration and debug protocols with their expected descriptions: the
// worked frames of the gateway's documentation, each field and each kind of mismatch.
struct DescribedFrame {
    const char* name;
    FramePort port;
    bool sent;
    Bytes bytes;
    Bytes request; // what the answer answers; empty for a request
    std::string text;
    std::vector<std::string> problems;
};

[[nodiscard]] const std::vector<DescribedFrame>& workedFrames();

} // namespace korvan::test
