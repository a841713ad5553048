/*
 * Repairs and quotes UTF-8 text. validUtf8 walks the text with sequenceLength and copies each
 * well-formed sequence whole. For each rejected byte it emits one replacement sequence and tries
 * again at the next byte. jsonString escapes the output of validUtf8, so it only ever sees
 * well-formed text.
 */
#include "base/Utf8Text.h"

#include <cstdint>

namespace korvan {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence that starts at `at`, 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // low and high bound the second byte only. The lead bytes E0, ED, F0 and F4 narrow that range,
    // which rejects overlong forms, surrogates and code points past U+10FFFF without decoding
    // them.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong form
        if (lead == 0xED)
            high = 0x9F; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid. Only its lead byte is replaced
    // at this step, and each continuation byte behind it is rejected on a later step of its own.
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::string validUtf8(std::string_view text, bool* replaced) {
    std::string out;
    out.reserve(text.size());
    bool any = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            out += replacement;
            any = true;
            // Advancing by one byte gives the next byte its own chance. For a two-byte lead
            // followed by an ASCII letter, the lead is replaced and the letter is kept.
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    if (replaced != nullptr)
        *replaced = any;
    return out;
}

std::string jsonString(std::string_view text) {
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : validUtf8(text)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace korvan
