#pragma once

#include <string>
#include <string_view>

namespace korvan {

// The text with every byte that does not belong to a well-formed UTF-8 sequence (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, a code point above
// U+10FFFF) replaced by U+FFFD. `replaced`, when given, is set when anything was.
[[nodiscard]] std::string validUtf8(std::string_view text, bool* replaced = nullptr);

// The text as a JSON string: in double quotes, '"' and '\\' escaped, control characters as
// \u00XX, and bytes that are not well-formed UTF-8 replaced as validUtf8 does, so that the
// document stays valid whatever the text held.
[[nodiscard]] std::string jsonString(std::string_view text);

} // namespace korvan
