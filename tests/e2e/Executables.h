#pragma once

#include <string>
#include <vector>

namespace korvan::test {

// Which build's programs the end-to-end tests run. By default the Linux build's bin folder.
// With KORVAN_E2E_WINDOWS_BIN set to a Windows build's bin folder, korvanctl is that folder's
// korvanctl.exe under Wine (KORVAN_E2E_WINE, default wine64), and with KORVAN_E2E_SIM=windows
// so is vela-sim; the same cases then check the Windows programs (scripts/test.sh).
//
// The program and its arguments as they are started; a `program` that is an absolute path is
// run from there.
[[nodiscard]] std::vector<std::string> commandLine(const std::string& program,
                                                   const std::vector<std::string>& arguments);

// Whether korvanctl is the Windows one: its console output ends lines with CR LF, which the
// tests read as LF.
[[nodiscard]] bool windowsPrograms();
void normalizeLineEnds(std::string& text);

} // namespace korvan::test
