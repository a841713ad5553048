#pragma once

#include <string>
#include <string_view>

namespace korvan::os {

// Paths and texts are UTF-8 throughout the program; the wide Windows functions take UTF-16.
// Converted here, at the boundary, and nowhere else.
[[nodiscard]] std::wstring widen(std::string_view text);
[[nodiscard]] std::string narrow(std::wstring_view text);

// The C library's text for the errno value that a Windows error code stands for, so that a
// message reads the same on both systems ("Permission denied", "No such file or directory").
[[nodiscard]] std::string windowsErrorText(unsigned long error);

// Winsock is started once for the whole process, before the first socket.
void startWinsock();

} // namespace korvan::os
