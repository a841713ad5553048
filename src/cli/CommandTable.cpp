/*
 * Holds korvanctl's command table and the entry point that turns a command line into one command's
 * run. runKorvanctl parses the words with parseInvocation, answers help and version itself, looks
 * the command up in the table by name and calls its run function through a CliContext that carries
 * the invocation, both streams and a prompt. With --trace the run goes through runTraced, which
 * records every exchange and writes the capture afterwards. The help texts are built from the same
 * table, grouped by CommandGroup in table order, so a command added to the table appears in the
 * help, the lookup and the dispatch at once. A UsageError thrown anywhere before or during the run
 * is reported as one message and a short usage on the error stream.
 */
#include "CommandTable.h"

#include "Commands.h"
#include "ExitCode.h"
#include "StderrPrompt.h"
#include "base/ResultCode.h"
#include "os/CaptureFile.h"
#include "os/FileProbe.h"
#include "os/FileSystem.h"
#include "os/Platform.h"
#include "os/TraceLog.h"

#include <array>
#include <iomanip>
#include <ostream>

#ifndef KORVAN_VERSION
#error "KORVAN_VERSION is set by the build"
#endif

namespace korvan::cli {
namespace {

// Each entry holds the name, group, synopsis, one-line summary, full details text and the function
// run for the command. The element type and count are deduced from the initialisers. The order
// here is the order within each group in the help, and findCommand returns the first entry whose
// name matches, so every name must be unique or later ones can never be run. The details strings
// are printed as they stand after the usage line, so each must end with a newline. The exit
// statuses they name (11, 21, 24, 65 and so on) are also described by printExitCodes, so changing
// one means changing both. os::onWindows is evaluated at compile time, and it picks the library
// names shown for unit and maker.
constexpr std::array commands{
    CommandEntry{"new", CommandGroup::Project, "-o FILE [--force] [--instruments LIST.csv]",
                 "write a new project from the model's template (needs --model)",
                 "Writes a new project for the model given with --model, filled from the model's\n"
                 "template beside korvanctl (Vela-1H-TCP.ini, Vela-3H-TCP.ini or Vela-3H-RTU.ini).\n"
                 "  -o FILE   the project file to write\n"
                 "  --force   replace FILE if it exists (without it an existing file is kept)\n"
                 "  --instruments LIST.csv   a node per row of an instrument list: a CSV whose\n"
                 "            header names at least the columns channel, polling address and\n"
                 "            tag, and optionally commands (e.g. 3;48, default 3); other columns\n"
                 "            are ignored. A bad row is refused with its line number and nothing\n"
                 "            is written. 'scan --export-csv' writes such a list.\n",
                 runNew},
    CommandEntry{"show", CommandGroup::Project, "FILE", "print every parameter of a project",
                 "Prints the project as the desktop program's tree shows it: the network side\n"
                 "(Fieldbus), each channel, its devices (Node) and their commands, every parameter\n"
                 "as \"name = value\". The model is taken from FILE unless --model is given.\n",
                 runShow},
    CommandEntry{"check", CommandGroup::Project, "FILE [--strict]",
                 "check every parameter and look for overlapping memory addresses",
                 "Checks every device's parameters as a download does, then the memory mapping:\n"
                 "no two commands may use the same send or receive memory. Exits 0 when the\n"
                 "project can be downloaded, 11 on overlaps (each overlap is named), else with\n"
                 "the result code of the first bad parameter. A polled Basic command that\n"
                 "receives 0 bytes, or a length other than its reply's, is warned about.\n"
                 "  --strict   exit 11 for those warnings too\n"
                 "The model is taken from FILE unless --model is given.\n",
                 runCheck},
    CommandEntry{"automap", CommandGroup::Project, "FILE [--align | --plc [--cdab]] [-o OUT]",
                 "lay the memory and register addresses out without overlaps",
                 "Lays the memory and Modbus register addresses of every command out one after\n"
                 "the other, as Auto Mapping in the desktop program does.\n"
                 "  --align   start every command's send and receive data, and every Advanced\n"
                 "            segment longer than one byte, on an even address (a register\n"
                 "            boundary), as Auto Mapping (register aligned) does\n"
                 "  --plc     PLC Layout first: every Basic command whose values of several\n"
                 "            bytes would straddle registers becomes Advanced, one segment per\n"
                 "            value, the 4-byte values first in ABCD order, then unit codes and\n"
                 "            status bytes; then the register-aligned mapping\n"
                 "  --cdab    with --plc: 4-byte values word-swapped (CDAB)\n"
                 "  -o OUT    write the result to OUT (default: rewrite FILE itself)\n"
                 "The model is taken from FILE unless --model is given.\n",
                 runAutomap},
    CommandEntry{"export", CommandGroup::Project, "FILE -o OUT.xlsx", "write the project as a spreadsheet",
                 "Writes the project as an Excel workbook (.xlsx) documenting every channel,\n"
                 "device and command.\n"
                 "  -o OUT.xlsx   the workbook to write (a name without .xlsx is warned about)\n"
                 "The model is taken from FILE unless --model is given.\n",
                 runExport},
    CommandEntry{"map", CommandGroup::Project, "FILE [--registers] [-o OUT.csv|OUT.json]",
                 "list which Modbus register holds which HART value",
                 "Lists the Modbus side of the project: per value (each response field a command\n"
                 "brings into memory, the command status bytes, the request data) its channel,\n"
                 "node, command, field, memory address and length, first register and count, data\n"
                 "type and byte order in the registers. Registers 0-1499 (memory 0-2999) are read\n"
                 "by the PLC, registers 1500-2499 (memory 3000-4999) written by it. Warnings (values\n"
                 "that start on an odd address, registers shared by two commands, overlaps,\n"
                 "segments a download cannot carry, commands that receive 0 bytes or not their\n"
                 "reply's length) go to standard error; they do not fail it. The PLC Address\n"
                 "column gives the first register as 40001 + n (and 30001 + n for reading).\n"
                 "  --registers   one row per used register with what each of its bytes holds\n"
                 "  -o OUT        write CSV (OUT.csv) or JSON (OUT.json) instead of the table; a\n"
                 "                CSV cell that would start a formula gets a leading apostrophe,\n"
                 "                JSON is UTF-8 (other bytes written as U+FFFD, with a warning)\n"
                 "The model is taken from FILE unless --model is given.\n",
                 runMap},
    CommandEntry{"budget", CommandGroup::Project, "FILE",
                 "estimate how often each channel polls its commands",
                 "Prints one line per HART channel: its network mode, nodes and polled commands,\n"
                 "the time in ms the gateway takes to come back to the same command at best\n"
                 "(every device answers at once) and at worst (every device silent, costing its\n"
                 "Response Timeout and Maximum Repetitions), how long a silent device's data are\n"
                 "held before they are cleared, and the flags: a Delay Between Polls shorter than\n"
                 "a transaction takes on the HART line (1200 bit/s), a command that is not polled,\n"
                 "polling switched off. Commands that receive 0 bytes, or not their reply's\n"
                 "length, are warned about on standard error. The model is taken from FILE\n"
                 "unless --model is given.\n",
                 runBudget},
    CommandEntry{"diff", CommandGroup::Project, "A.xml B.xml",
                 "the values two project files would configure differently",
                 "Compares two project files as the gateway would hold them: one line per\n"
                 "difference, where, A's value and B's, separated by tabs; where reads e.g.\n"
                 "  Channel2 / Node(3) / Command ID48 / Length of Receiving Data (BYTE)\n"
                 "What a download does not send or an upload cannot give back is no difference:\n"
                 "names, the nodes of the other network mode, nodes without commands, the\n"
                 "register addresses and word lengths, the Command Index, an Advanced command's\n"
                 "receive range, and the network-side values the model's link does not carry.\n"
                 "Exits 0 when they agree, 21 when they differ, 65 when a file cannot be used.\n",
                 runDiff},
    CommandEntry{"download", CommandGroup::Gateway,
                 "FILE LINK [--yes] [--reset | --no-reset] [--backup BACKUP] [--verify]",
                 "write the project into the gateway",
                 "Writes the project into the gateway: first the network side's settings (on\n"
                 "Ethernet over the management port: IP Address, Subnet Mask, Default Gateway),\n"
                 "then each channel and every command. The overlap check runs first. The model is\n"
                 "taken from FILE unless --model is given.\n"
                 "  LINK         --gateway HOST[:PORT] [--mgmt-port PORT], or --serial DEVICE\n"
                 "  --yes        go on when the project's Assign IP Mode is DHCP (else it stops)\n"
                 "  --reset      answer Yes to the remote reset question: the gateway restarts\n"
                 "  --no-reset   answer No (the default)\n"
                 "  --backup BACKUP  first upload the gateway's configuration into the project\n"
                 "               file BACKUP (replaced only once it is whole); when that fails,\n"
                 "               nothing is downloaded and the exit status is the link's\n"
                 "  --verify     once every frame is sent, and before the remote reset question,\n"
                 "               read the configuration back and compare it with FILE, as\n"
                 "               'verify' does: exits 21 when the gateway differs\n"
                 "The project's network settings replace the gateway's: check them with\n"
                 "'korvanctl show FILE' first.\n",
                 runDownload},
    CommandEntry{"restore", CommandGroup::Gateway, "BACKUP LINK [--yes] [--reset | --no-reset] [--verify]",
                 "write a backup made by download --backup into the gateway",
                 "Downloads the project file BACKUP (written by 'download --backup' or 'upload')\n"
                 "into the gateway, as 'download' does, and says that the gateway was restored.\n"
                 "  LINK         --gateway HOST[:PORT] [--mgmt-port PORT], or --serial DEVICE\n"
                 "  --yes, --reset, --no-reset, --verify   as for 'download'\n",
                 runRestore},
    CommandEntry{"verify", CommandGroup::Gateway, "FILE LINK | --inventory PLANT.csv [--jobs N]",
                 "compare the gateway's configuration with a project file",
                 "Reads the gateway's configuration (into a project of its own; FILE is not\n"
                 "changed) and compares it with FILE as 'diff' does: one line per difference,\n"
                 "where, FILE's value and the gateway's, separated by tabs. Exits 0 when the\n"
                 "gateway holds the project, 21 when it differs, the link's result code when\n"
                 "the configuration could not be read.\n"
                 "  LINK         --gateway HOST[:PORT] [--mgmt-port PORT], or --serial DEVICE\n"
                 "  --inventory PLANT.csv  verify every gateway the file lists, one per line:\n"
                 "               PROJECT,MODEL,HOST[:PORT][,MGMT-PORT] or PROJECT,MODEL,DEVICE\n"
                 "               (# starts a comment; PROJECT is found beside PLANT.csv; a\n"
                 "               line with a NUL byte is refused). Each project is read when its\n"
                 "               gateway's turn comes.\n"
                 "               Prints PROJECT, the link and 'holds', 'differs: COUNT' or\n"
                 "               'failed: MESSAGE' per gateway, then a summary; exits 0 when\n"
                 "               all hold, 1 when any failed, else 21 when any differs\n"
                 "  --jobs N     verify up to N gateways at a time (default 8); the gateways on\n"
                 "               one serial device are verified one after another\n",
                 runVerify},
    CommandEntry{"upload", CommandGroup::Gateway, "LINK -o FILE",
                 "read the gateway's configuration into a project file (needs --model)",
                 "Reads the configuration of the gateway (the model given with --model) and\n"
                 "writes it as a project file.\n"
                 "  LINK      --gateway HOST[:PORT] [--mgmt-port PORT], or --serial DEVICE\n"
                 "  -o FILE   the project file to write\n",
                 runUpload},
    CommandEntry{"search", CommandGroup::Gateway, "[--gateway HOST[:PORT]] [--search-port PORT]",
                 "list the gateways that answer on Ethernet",
                 "Asks for gateways over UDP and prints one line per answer: number, model, IP\n"
                 "address, MAC address, firmware version and state, separated by tabs. Without\n"
                 "--gateway it asks every local network by broadcast; with it, that address only.\n"
                 "It asks on the port of --search-port, else the PORT of --gateway HOST:PORT, else\n"
                 "the management port (18801). Exits 1 when no gateway answered.\n",
                 runSearch},
    CommandEntry{"diagnose", CommandGroup::Gateway, "LINK --channel N [--node ADDRESS]",
                 "print a channel's or a device's live status (needs --model)",
                 "Reads the gateway's configuration (as the Diagnose window does), then prints the\n"
                 "status of one channel: its state machine and request, response and error\n"
                 "counts; with --node, the result of each command of that device.\n"
                 "  LINK              --gateway HOST[:PORT] [--mgmt-port PORT], or --serial DEVICE\n"
                 "  --channel N       the channel, 1 (Vela-1H-TCP) or 1-3\n"
                 "  --node ADDRESS    the device's HART address, 0-15\n",
                 runDiagnose},
    CommandEntry{"scan", CommandGroup::Gateway,
                 "LINK [--interrupt-polling] [--channel N,...] [--addresses 0-63] [OUTPUT...]",
                 "find the HART devices on the gateway's channels (needs --model)",
                 "Finds the HART devices on each channel: command 0 to every polling address,\n"
                 "then the tag (command 13) and the long tag (command 20) of each device that\n"
                 "answered, and prints a table per channel: address, tag, long tag, manufacturer,\n"
                 "device type, revisions (universal.device.software.hardware), unique identifier\n"
                 "(manufacturer, device type and device ID in hexadecimal), and \"no answer\" for\n"
                 "the addresses that stayed silent.\n"
                 "The Vela-3H-RTU is scanned over its serial line through the gateway's\n"
                 "pass-through; each channel is then left to its polling again, and nothing in\n"
                 "the gateway's configuration changes. The TCP models (and the Vela-3H-RTU with\n"
                 "--interrupt-polling) are scanned through a scan configuration: the gateway's\n"
                 "configuration is backed up, each channel polls Node(0) point-to-point, then\n"
                 "the nodes 1-15 multi-drop, with commands 0 and 13 (no long tags), and the\n"
                 "backup is downloaded again and verified at the end, also after a failure or a\n"
                 "stop. The gateway's data for the PLC stop meanwhile (the time is printed).\n"
                 "  LINK                  --serial DEVICE, or --gateway HOST[:PORT] [--mgmt-port PORT]\n"
                 "  --interrupt-polling   scan through a scan configuration (needed for TCP)\n"
                 "  --backup-folder DIR   where that scan keeps the backup (default: here)\n"
                 "  --channel N,...       the channels to scan, default all\n"
                 "  --addresses A         0-15 (default, the addresses the gateway polls) or 0-63\n"
                 "                        over the pass-through for HART 6 and 7 loops; a device\n"
                 "                        found above 15 is flagged\n"
                 "OUTPUT:\n"
                 "  --json, --csv         print JSON or CSV instead of the table\n"
                 "  -o OUT                also write the table as OUT.csv or OUT.json\n"
                 "  --export-csv LIST     write the devices found as an instrument list (the CSV\n"
                 "                        'new --instruments' reads)\n"
                 "  --project-out FILE    write a new project with a node per device found (its\n"
                 "                        address and tag, command 3); one device at address 0\n"
                 "                        makes a channel point-to-point, others multi-drop\n"
                 "  --check FILE          compare the devices found with the nodes of a project\n"
                 "                        (or an instrument list .csv): one line per node, and the\n"
                 "                        extra devices\n"
                 "Exits 0, 21 with --check when a node's device is missing or another device\n"
                 "answers at its address, 24 when the gateway could not be given its configuration\n"
                 "back (the backup's path is printed), 1 when the scan ended early.\n",
                 runScan},
    CommandEntry{"modbus-read", CommandGroup::Gateway,
                 "FILE LINK [--count N] [--interval MS] [--csv|--json] [--trust-project]",
                 "read the registers a PLC reads, decoded through the register map",
                 "Reads the Modbus registers the project maps (as 'korvanctl map FILE' lists them)\n"
                 "as a PLC does, with function code 3 in the fewest requests (at most 125\n"
                 "registers each), and prints one table per scan: tag, registers, type, the decoded\n"
                 "value, its unit, \"Since Read ms\" (the time since the Modbus read that brought\n"
                 "it), \"Worst Data Age ms\" (the longest the gateway may hold it without a fresh\n"
                 "reply from the device: its channel's worst poll round, or why it is not polled)\n"
                 "and its quality (read, exception N, time-out, link failed).\n"
                 "  LINK                    --gateway HOST[:PORT]: Modbus TCP (the TCP models), unit 1,\n"
                 "                          default port 502; or --serial DEVICE: Modbus RTU\n"
                 "                          (Vela-3H-RTU) with the project's Fieldbus Baudrate, Data\n"
                 "                          bits, Parity, Stop Bits and Slave Address\n"
                 "  --count N               scans to make, default 1\n"
                 "  --interval MS           time between scans, default 1000\n"
                 "  --csv                   CSV rows with a time stamp instead of the tables (a cell\n"
                 "                          that would start a formula gets a leading apostrophe)\n"
                 "  --json                  one JSON document after the last scan: the rows of every\n"
                 "                          scan with their time stamp, and the warnings\n"
                 "  --trust-project         decode with FILE's map without reading the gateway's\n"
                 "                          configuration first\n"
                 "First the gateway's configuration is read, as 'verify' reads it: when it is not\n"
                 "FILE's, the values are decoded with the gateway's map and standard error says so\n"
                 "(\"The gateway holds another configuration: N differences ...\"). Over --serial\n"
                 "the Modbus line is not the configuration port: the map cannot be checked, and\n"
                 "standard error says that once.\n"
                 "Each answer is waited for at most 1000 ms; after a time-out the rest of the scan\n"
                 "is not tried. Exits 22 when a read timed out or the connection failed, 23 when\n"
                 "the gateway answered with a Modbus exception (and nothing timed out). The model is\n"
                 "taken from FILE.\n",
                 runModbusRead},
    CommandEntry{"loopcheck", CommandGroup::Gateway,
                 "FILE LINK [--tolerance X] [--csv] [--modbus-serial DEVICE]",
                 "compare each value the PLC reads with what its device reports",
                 "Proves each loop end to end: for every value of the register map whose command\n"
                 "the gateway polls, reads the device's side (the command's latest reply, through\n"
                 "the gateway's command IO data request) before and after reading the PLC's side\n"
                 "(the map's registers over Modbus, decoded by type and byte order), and prints one\n"
                 "line per value: channel, device, tag, registers, the device's value, the PLC's,\n"
                 "the result and its likely cause, then a summary line. Results: pass, differs\n"
                 "(with the cause where it can be told: another byte order, another register, data\n"
                 "older than the channel's worst cycle), no reply from the device (communication\n"
                 "status or response code), no answer on Modbus (time-out or exception N). A value\n"
                 "passes when the PLC's equals the device's before or after the Modbus read, or lies\n"
                 "between them.\n"
                 "  LINK                    --gateway HOST[:PORT]: the request through the gateway's\n"
                 "                          tunnel and Modbus TCP on the same port (default 502); or\n"
                 "                          --serial DEVICE: the request on the configuration line\n"
                 "                          and Modbus RTU (Vela-3H-RTU) with the project's Fieldbus\n"
                 "                          settings\n"
                 "  --modbus-serial DEVICE  with --serial: the Modbus RTU line, when it is not DEVICE\n"
                 "  --tolerance X           the relative difference allowed for floats and integers\n"
                 "                          (default: 1e-6 for floats, integers exact); unit codes,\n"
                 "                          texts and dates are always exact\n"
                 "  --csv                   CSV rows instead of the table; the summary goes to\n"
                 "                          standard error\n"
                 "Exits 0 when every polled value passes, 21 when one differs or is missing.\n",
                 runLoopCheck},
    CommandEntry{"report", CommandGroup::Gateway,
                 "FILE LINK -o REPORT.html|REPORT.pdf [--no-loopcheck] [--modbus-serial DEVICE]",
                 "write the commissioning report of a project and its gateway",
                 "Reads the gateway and writes one document to hand over: the project (file name,\n"
                 "SHA-256, model, saved time), the gateway (where it was reached and whether it holds\n"
                 "the project, with the differences when not), each channel's devices, the register\n"
                 "map (tag, registers, PLC address, type, byte order, unit), the loop check's results\n"
                 "(as 'loopcheck' gives them), each channel's Diagnose counters and poll budget,\n"
                 "Korvan's version, the date, and lines for \"Commissioned by\" and \"Witnessed by\".\n"
                 "Under --trace FILE the report also states the trace: the exchanges recorded and\n"
                 "how many frames failed their checks.\n"
                 "  LINK                    as for 'loopcheck'\n"
                 "  -o REPORT               REPORT.html: one self-contained page that prints on A4\n"
                 "                          and Letter; REPORT.pdf: A4 pages\n"
                 "  --no-loopcheck          leave the loop check out\n"
                 "  --modbus-serial DEVICE  as for 'loopcheck'\n"
                 "Exits 0 when the report was written, whatever it says; 1 when it could not be.\n",
                 runReport},
    CommandEntry{"pack", CommandGroup::Converter, "TEXT", "HART packed ASCII of TEXT, as hexadecimal bytes",
                 "Prints TEXT packed as HART packed ASCII (letters are packed as capitals), e.g.\n"
                 "'korvanctl pack ABCD' prints 04 20 C4.\n",
                 runPack},
    CommandEntry{"unpack", CommandGroup::Converter, "HEX", "the text of HART packed ASCII bytes",
                 "Prints the text of packed ASCII bytes given as hexadecimal pairs separated by\n"
                 "one space (a multiple of three bytes), e.g. 'korvanctl unpack \"04 20 C4\"'.\n",
                 runUnpack},
    CommandEntry{"float2hex", CommandGroup::Converter, "NUMBER",
                 "the IEEE 754 single-precision bytes of NUMBER",
                 "Prints the four bytes of NUMBER as an IEEE 754 single-precision number, most\n"
                 "significant first, e.g. 'korvanctl float2hex 1' prints 3F 80 00 00.\n",
                 runFloatToHex},
    CommandEntry{"hex2float", CommandGroup::Converter, "HEX", "the number of four IEEE 754 bytes",
                 "Prints the number of four IEEE 754 single-precision bytes given as hexadecimal\n"
                 "pairs separated by one space, e.g. 'korvanctl hex2float \"3F 80 00 00\"'.\n",
                 runHexToFloat},
    CommandEntry{"unit", CommandGroup::Converter, "CODE", "the HART engineering unit of a code (0-255)",
                 os::onWindows
                     ? "Prints the text of a HART engineering-unit code, 0-255, from Measlex.dll beside\n"
                       "korvanctl.exe.\n"
                     : "Prints the text of a HART engineering-unit code, 0-255, from libMeaslex.so beside\n"
                       "korvanctl.\n",
                 runUnit},
    CommandEntry{"maker", CommandGroup::Converter, "CODE", "the HART manufacturer of a code (0-255)",
                 os::onWindows
                     ? "Prints the name of a HART manufacturer code, 0-255, from Makerlex.dll beside\n"
                       "korvanctl.exe.\n"
                     : "Prints the name of a HART manufacturer code, 0-255, from libMakerlex.so beside\n"
                       "korvanctl.\n",
                 runMaker},
};

// Printed only by printHelp, between the usage line and the command lists. The defaults it names
// (502, 18801, 19200 8N1) are text only: nothing in this file applies them.
constexpr std::string_view optionsText =
    "options (before or after the command):\n"
    "  --model MODEL           vela-1h-tcp, vela-3h-tcp or vela-3h-rtu, in any letter case;\n"
    "                          new, upload and diagnose need it; the commands that read a\n"
    "                          project take it from the file when it is left out\n"
    "  --gateway HOST[:PORT]   the gateway on Ethernet (the TCP models); PORT is its\n"
    "                          configuration port, default 502\n"
    "  --mgmt-port PORT        the gateway's management port, default 18801\n"
    "  --search-port PORT      the UDP port search asks on, default the management port\n"
    "  --serial DEVICE         the serial port of a Vela-3H-RTU, e.g. /dev/ttyUSB0 (19200 8N1)\n"
    "  --trace FILE.pcap       write every exchange with the gateway to FILE.pcap, a capture\n"
    "                          file for Wireshark (decoded with korvan.lua, see the README);\n"
    "                          a FILE that cannot be written stops the command at once\n"
    "  -h, --help              this help; with a command, the command's own\n"
    "  --version               the version\n";

// Adjacent string literals are joined at compile time, so the blank line inside does not end the
// constant. Printed last by printHelp, after the exit codes.
constexpr std::string_view examplesText =
    "examples:\n"
    "  korvanctl --model vela-3h-tcp new -o plant.xml\n"
    "  korvanctl automap plant.xml && korvanctl check plant.xml\n"
    "  korvanctl search --gateway 192.168.0.10\n"
    "  korvanctl download plant.xml --gateway 192.168.0.10 --reset\n"
    "  korvanctl --model vela-3h-tcp --gateway 192.168.0.10 upload -o backup.xml\n"
    "  korvanctl --model vela-3h-rtu --serial /dev/ttyUSB0 diagnose --channel 1 --node 0\n"
    "  korvanctl --trace upload.pcap --model vela-3h-tcp --gateway 192.168.0.10 upload -o backup.xml\n"

    "  korvanctl modbus-read plant.xml --gateway 192.168.0.10 --count 10 --interval 500 --csv\n"
    "  korvanctl loopcheck plant.xml --gateway 192.168.0.10 --tolerance 0.001\n";

// Builds the usage line shared by a command's own help and the short usage after an error. For
// example, the pack entry gives "usage: korvanctl [OPTIONS] pack TEXT".
std::string commandUsage(const CommandEntry& entry) {
    // The string_view fields are turned into std::string so that operator+ can join them.
    return "usage: korvanctl [OPTIONS] " + std::string(entry.name) + " " + std::string(entry.synopsis) + "\n";
}

// What a result code means for korvanctl, where its message alone does not tell.
std::string_view exitCodeNote(int code) {
    // Only codes 4, 11, 13 and 20 get a note. Every other code gets an empty view, so its line in
    // the exit status list ends with resultMessage's text. Each note begins with its own space,
    // because it is written directly after the message.
    switch (code) {
    case 4:
        return " (--serial DEVICE)";
    case 11:
        return " (check, download: overlapping memory)";
    case 13:
        return " (no connection or no answer on Ethernet)";
    case 20:
        return " (Ctrl+C or SIGTERM)";
    default:
        return "";
    }
}

// Writes the exit status section of the full help. It draws the texts of codes 1-14 and of code 20
// from resultMessage, and it writes the statuses 21-23, 64 and 65 that the commands use as fixed
// text.
void printExitCodes(std::ostream& stream) {
    stream << "exit status:\n"
              "  0   success\n"
              "  1   the command failed, its message says why (search: no gateway answered)\n"
              "  1-20 the result code of the step that failed, after that step's message:\n";
    // Codes 15-19 are skipped here. std::left stays set on the stream after this loop, while setw
    // applies only to the next field, so each code is padded to four columns: code 4 prints as "4
    // " followed by its message and " (--serial DEVICE)".
    for (int code = 1; code <= 14; ++code)
        stream << "        " << std::left << std::setw(4) << code << resultMessage(code) << exitCodeNote(code)
               << '\n';
    // Code 20 is written on its own with "20  " padded by hand, so it lines up with the
    // four-column codes of the loop above.
    stream << "        20  " << resultMessage(20) << exitCodeNote(20) << '\n'
           << "  21  diff, verify, download --verify: the configurations differ; loopcheck: a\n"
              "      value differs or is missing\n"
           << "  22  modbus-read: no answer in time, or the connection failed\n"
              "  23  modbus-read: the gateway answered with a Modbus exception\n"
              "  64  the command line is wrong\n"
              "  65  the project file cannot be used (missing, unreadable, no project, another model)\n";
}

// A command's synopsis and summary on one line when the synopsis is short, else on two.
constexpr std::size_t summaryColumn = 30;

// Lists the entries of one group under a heading. A call is the entry's name and synopsis joined
// by a space. The summary starts in the same column whichever layout is used: two spaces of indent
// plus the call plus (30 minus its length) spaces, or a new line of 32 spaces. For example, "pack
// TEXT" is 9 characters, so 9 + 2 < 30 and 21 spaces follow it. "new -o FILE [--force]
// [--instruments LIST.csv]" is too long, so its summary goes on the next line.
void printCommandList(std::ostream& stream, CommandGroup group, std::string_view heading) {
    stream << heading << ":\n";
    for (const CommandEntry& entry : commands) {
        // Entries of other groups are skipped, so each group's entries are listed in table order,
        // however the groups are mixed in the table.
        if (entry.group != group)
            continue;
        const std::string call = std::string(entry.name) + " " + std::string(entry.synopsis);
        stream << "  " << call;
        // The test keeps the subtraction below from going negative: a call of 28 characters or
        // more goes to two lines, even when a shorter padding would still fit.
        if (call.size() + 2 < summaryColumn)
            stream << std::string(summaryColumn - call.size(), ' ');
        else
            stream << '\n' << std::string(summaryColumn + 2, ' ');
        stream << entry.summary << '\n';
    }
}

// Writes the full help to the stream given. KORVAN_VERSION must expand to a string literal,
// because it is joined to the text around it at compile time; the #error above stops a build in
// which it is not defined. The order of the sections is the heading, the options, the three
// command groups, the exit codes and then the examples.
void printHelp(std::ostream& stream) {
    stream << "korvanctl " KORVAN_VERSION " configures and debugs Vela HART-to-Modbus gateways.\n\n"
              "usage: korvanctl [OPTIONS] COMMAND [ARGUMENTS]\n\n";
    stream << optionsText << '\n';
    printCommandList(stream, CommandGroup::Project, "project files");
    stream << '\n';
    printCommandList(stream, CommandGroup::Gateway, "gateway");
    // The gateway synopses use the word LINK, so it is explained right after their list and before
    // the converters.
    stream << "  LINK is --gateway HOST[:PORT] [--mgmt-port PORT] (Vela-1H-TCP, Vela-3H-TCP) or\n"
              "  --serial DEVICE (Vela-3H-RTU)\n\n";
    printCommandList(stream, CommandGroup::Converter, "converters and code tables");
    stream << '\n';
    printExitCodes(stream);
    stream << '\n' << examplesText;
}

// A command's own help: its usage line, a blank line, its details, and a pointer to the full help,
// because the details do not repeat the global options or the exit codes.
void printCommandHelp(std::ostream& stream, const CommandEntry& entry) {
    stream << commandUsage(entry) << '\n'
           << entry.details << "\n'korvanctl --help' lists the options and exit codes.\n";
}

// After a usage error: the command's own usage when the command is known, else korvanctl's.
void printShortUsage(std::ostream& stream, const CommandEntry* entry) {
    // Without a known command, only korvanctl's general usage line can be shown.
    if (entry != nullptr)
        stream << commandUsage(*entry);
    else
        stream << "usage: korvanctl [OPTIONS] COMMAND [ARGUMENTS]\n";
    // For example, after an error in a scan command line this prints "'korvanctl scan --help'
    // tells more."; with no known command it prints "'korvanctl --help' tells more.".
    stream << "'korvanctl " << (entry != nullptr ? std::string(entry->name) + " " : std::string())
           << "--help' tells more.\n";
}

// A linear search by exact, case-sensitive name over the table, returning a pointer into the
// static array, or nullptr when no name matches. "help" is not an entry, which is why runKorvanctl
// handles it before this lookup.
const CommandEntry* findCommand(std::string_view name) {
    for (const CommandEntry& entry : commands)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// The command named on a command line that may not parse: the first word that is one.
const CommandEntry* namedCommand(const std::vector<std::string>& words) {
    // Used only after a UsageError has left entry null, for example when parseInvocation itself
    // threw. Every raw word is tried in order, option values included, and the first one that is a
    // command's name decides whose usage is shown. When no word matches, the result is nullptr and
    // the general usage is printed.
    for (const std::string& word : words)
        if (const CommandEntry* entry = findCommand(word))
            return entry;
    return nullptr;
}

// Why a capture could not be written at the path, tried without changing anything; empty
// when it could.
std::string traceDestinationProblem(const std::string& path) {
    // Existing files, missing paths and unreachable ones are handed on to probeWritable, which
    // gives the final answer, including an empty string for a usable path. Any other kind of path
    // is refused at once with pathProblem's text, and no probe is made.
    const os::PathState at = os::examinePath(path);
    if (at.kind != os::PathKind::File && at.kind != os::PathKind::Missing &&
        at.kind != os::PathKind::Unreachable)
        return os::pathProblem(at);
    return os::probeWritable(path);
}

// Runs a command that talks to a gateway with every exchange recorded, then writes the
// capture, whatever the command's outcome: a failed exchange is what a trace is wanted for.
int runTraced(const CommandEntry& entry, CliContext& context, const std::string& path) {
    // The destination is checked before the first frame, as a project's is before it is
    // written: a trace that cannot be written must not follow a reconfigured gateway.
    if (const std::string problem = traceDestinationProblem(path); !problem.empty()) {
        // Returning here, before entry.run, means that no frame is sent to the gateway when its
        // trace could not be kept.
        context.note("cannot write the trace " + path + ": " + problem);
        return ExitFailure;
    }
    // The log must outlive both the run and the writing of the capture, so it is declared at
    // function scope and not inside the block below.
    os::TraceLog log;
    int status = 0;
    {
        // The attachment lasts only for this block: its destructor detaches the log once run
        // returns. If run throws, the destructor still detaches it, but the exception leaves
        // runTraced before any capture is written.
        const os::RecorderAttachment attached(&log);
        status = entry.run(context);
    }
    const auto records = log.take();
    // writeCaptureFile reports failure as a non-empty message. An empty string means the capture
    // was written.
    if (const std::string error = os::writeCaptureFile(path, records); !error.empty()) {
        context.note("cannot write the trace " + path + ": " + error);
        // A failed command keeps its own status, because it tells more than the trace does. A
        // successful one becomes ExitFailure, so that a lost trace never exits 0. For example, a
        // run that returned 13 still exits 13, while one that returned 0 exits with ExitFailure.
        return status != ExitOk ? status : ExitFailure;
    }
    // Only records that carry bytes are counted as frames, so records with empty byte lists are
    // left out of the number in the note.
    std::size_t exchanged = 0;
    for (const os::KeptTraceRecord& record : records)
        if (!record.bytes.empty())
            ++exchanged;
    context.note("trace of " + std::to_string(exchanged) + " frames written to " + path);
    // When the capture was written, the command's own status passes through unchanged.
    return status;
}

} // namespace

// The span refers to the static array, so it stays valid for the whole program.
std::span<const CommandEntry> commandTable() {
    return commands;
}

// For the commands that cannot take the model from a file. The UsageError thrown here is caught by
// runKorvanctl, which prints the message and this command's usage, for example "'upload' needs
// --model (vela-1h-tcp, vela-3h-tcp or vela-3h-rtu)".
GatewayModel CliContext::requireModel() const {
    if (!invocation.model)
        throw UsageError{"'" + invocation.command +
                         "' needs --model (vela-1h-tcp, vela-3h-tcp or vela-3h-rtu)"};
    return *invocation.model;
}

// Every note goes to the error stream with the "korvanctl: " prefix and its own newline, so
// callers pass the bare text only.
void CliContext::note(std::string_view text) const {
    err << "korvanctl: " << text << '\n';
}

// Returns the exit status for the words given. Help and version are answered on out, while errors,
// notes and the short usage go to err. The order of checks decides which request wins when several
// are given: the help pseudo-command first, then --help, then --version, then the command itself.
int runKorvanctl(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    // Declared outside the try so that the catch can still show the usage of a command found
    // before the error.
    const CommandEntry* entry = nullptr;
    try {
        const Invocation invocation = parseInvocation(words);
        // "help" alone prints the full help and "help NAME" prints that command's help. With two
        // or more arguments nothing here applies, so the lookup below finds no command named
        // "help" and the line fails as "unknown command 'help'", unless --help or --version is
        // also given.
        if (invocation.command == "help" && invocation.arguments.size() <= 1) {
            if (invocation.arguments.empty()) {
                printHelp(out);
                return ExitOk;
            }
            // entry stays null when NAME is unknown. The catch then searches the raw words, and
            // since neither "help" nor an unknown name is in the table, the general usage is
            // shown.
            entry = findCommand(invocation.arguments[0]);
            if (entry == nullptr)
                throw UsageError{"unknown command '" + invocation.arguments[0] + "'"};
            printCommandHelp(out, *entry);
            return ExitOk;
        }
        // The lookup comes before the help check, so "scan --help" prints scan's help. An unknown
        // or empty command name with --help prints the full help and raises no error.
        entry = findCommand(invocation.command);
        // --help wins over --version: with both given, only the help is printed.
        if (invocation.help) {
            if (entry != nullptr)
                printCommandHelp(out, *entry);
            else
                printHelp(out);
            return ExitOk;
        }
        // The version is printed instead of running any command that was named as well.
        if (invocation.version) {
            out << "korvanctl " KORVAN_VERSION "\n";
            return ExitOk;
        }
        // Reached only when neither help nor version was asked for, so a bare "korvanctl" is a
        // usage error rather than a help page.
        if (invocation.command.empty())
            throw UsageError{"no command given"};
        if (entry == nullptr)
            throw UsageError{"unknown command '" + invocation.command + "'"};
        // Checked before anything runs. Project and converter commands never reach a gateway, so a
        // trace would record nothing for them.
        if (invocation.tracePath && entry->group != CommandGroup::Gateway)
            throw UsageError{"--trace is for the commands that talk to a gateway (download, upload, search, "
                             "diagnose)"};
        // The prompt and the context live in this scope, which lasts through the whole run,
        // including a traced run.
        StderrPrompt prompt(err);
        CliContext context{invocation, out, err, prompt};
        if (invocation.tracePath)
            return runTraced(*entry, context, *invocation.tracePath);
        // The command's own return value is the exit status.
        return entry->run(context);
    } catch (const UsageError& error) {
        // entry is still null when parsing failed or the name was unknown; it is then recovered
        // from the raw words.
        if (entry == nullptr)
            entry = namedCommand(words);
        err << "korvanctl: " << error.reason << '\n';
        printShortUsage(err, entry);
        // Every usage error exits with the same status, whichever step threw it.
        return ExitUsage;
    }
}

} // namespace korvan::cli
