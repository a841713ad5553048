/*
 * Maps a loop check result text to a shade and a colour, which the HTML and PDF writers share, and
 * prints digests as lower-case hexadecimal.
 */
#include "export/CommissioningReport.h"

#include <cstdio>

namespace korvan {

ResultShade resultShade(std::string_view result) {
    if (result == "pass")
        return ResultShade::Pass;
    if (result == "differs")
        return ResultShade::Differs;
    // Only these exact texts are recognised, and the match is case-sensitive, so "Pass" gets no
    // shade.
    if (result == "no reply from the device" || result == "no answer on Modbus")
        return ResultShade::Missing;
    return ResultShade::None;
}

unsigned shadeColour(ResultShade shade) {
    switch (shade) {
    case ResultShade::Pass:
        return 0xC8E6C9;
    case ResultShade::Differs:
        return 0xFFCDD2;
    case ResultShade::Missing:
        return 0xFFE0B2;
    case ResultShade::None:
        break;
    }
    // None falls through to white, which the PDF writer treats as no fill at all.
    return 0xFFFFFF;
}

std::string hexDigest(const std::uint8_t* digest, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 0x0F]);
    }
    return text;
}

} // namespace korvan
