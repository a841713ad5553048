#!/usr/bin/env bash
# The Windows programs' tests, run by scripts/test.sh after the Linux suite: builds them in
# build-windows/ (scripts/build-windows.sh), then runs the end-to-end command-line cases of the
# Linux build (build-test) again with korvanctl.exe under Wine, once against vela-sim.exe and
# once against the Linux vela-sim, all on 127.0.0.1. The Wine prefix lives in the build folder;
# its wineserver is stopped at the end. The desktop program's window tests are not run under
# Wine; one line says why (the Windows Qt they need is built apart, by scripts/windows-qt.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build-test}
windows_build=$(realpath -m build-windows)

./scripts/build-windows.sh "$windows_build" >/dev/null

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$windows_build/wine
export WINEDEBUG=-all
export KORVAN_E2E_WINDOWS_BIN=$windows_build/build/bin
export KORVAN_E2E_WINE=$wine
mkdir -p "$WINEPREFIX"
trap '"$wineserver" -k || true' EXIT
# The prefix is made once, before the tests start programs in parallel.
"$wine" cmd /c exit >/dev/null 2>&1 || true

# The command-line cases. Left out, as they are about Linux: the program-folder cases, which
# copy the Linux korvanctl into folders of their own; the help cases, which name the Linux
# library files; the interrupt case, which sends SIGINT (Windows has console events instead);
# the cases over pseudo-terminals (the serial model, and the tables and failure lists that
# hold it); the files that are FIFOs, devices or sockets; the serial ports' Linux advice.
cases='^(Cli|Korvanctl)'
excluded='KorvanctlProgramFolder|KorvanctlHelp|Interrupt|PseudoTerminal|ShowRefusesFilesThatCannotBeOpened'
excluded+='|NoCommandReplacesOrReadsWhatIsNotAFile|ASerialPortThatCannotBeOpened|FailuresGiveTheirMessagesAndExitStatus'
excluded+='|CliVerify.HoldsAfterADownloadAndAgreesWithDiff|CliVerify.AWholePlant|CliDownload.VerifyAfterwardsTellsADifference'
excluded+='|CliModbusRead.ShowsTheDevicesValuesDecodedForEveryModel|CliVerify.AnInventoryThatIsNoFileIsRefusedAtOnce'
# The serial scan and the serial model's map check run over pseudo-terminals; the Windows command
# line writes the report as HTML only.
excluded+='|KorvanctlScan\.|CliReport|CliModbusRead.SaysOnceThatTheSerialModelsMapCouldNotBeChecked'
for sim in windows linux; do
    echo "Windows korvanctl.exe against the $sim vela-sim:"
    KORVAN_E2E_SIM=$sim ctest --test-dir "$linux_build" -R "$cases" -E "$excluded" --output-on-failure -j"$(nproc)"
done
# Only a complete Windows Qt cache counts (its stamp is written last); this never builds one.
if qt=$(./scripts/windows-qt.sh --complete); then
    echo "Windows window tests skipped: running them under Wine is not done yet (the Windows Qt is in $qt)"
else
    echo "Windows window tests skipped: no complete Windows Qt cache (scripts/windows-qt.sh builds it, for hours on 2 cores)"
fi
