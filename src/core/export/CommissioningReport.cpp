#include "export/CommissioningReport.h"

#include <array>
#include <cstdio>
#include <nettle/sha2.h>

namespace korvan {

ResultShade resultShade(std::string_view result) {
    if (result == "pass")
        return ResultShade::Pass;
    if (result == "differs")
        return ResultShade::Differs;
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
    return 0xFFFFFF;
}

std::string sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

} // namespace korvan
