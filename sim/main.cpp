// vela-sim: a gateway simulator on loopback for tests, benchmarks and demonstrations.
#include "HartDevices.h"
#include "SimSockets.h"
#include "VelaSimulator.h"

#include <array>
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef KORVAN_VERSION
#error "KORVAN_VERSION is set by the build"
#endif

namespace {

using korvan::sim::FaultPlan;
using korvan::sim::SimOptions;

// 64 is the sysexits usage-error code. main returns it for bad options and for a devices file that
// cannot be read.
constexpr int exitUsage = 64;

// Printed after each option error; help holds the full text.
constexpr const char* usage =
    "usage: vela-sim [--model MODEL] [--tcp-port PORT] [--mgmt-port PORT] [--udp-port PORT] [--pty]\n"
    "                [--lifetime SECONDS] [--log FILE] [--devices FILE] [--speed FACTOR]\n"
    "                [FAULTS]\n";

// Adjacent string literals put KORVAN_VERSION into the text, which is why the build must define it
// as a string.
constexpr const char* help =
    "vela-sim " KORVAN_VERSION " plays a Vela gateway for tests and demonstrations, on loopback only.\n\n"
    "usage: vela-sim [--model MODEL] [--tcp-port PORT] [--mgmt-port PORT] [--udp-port PORT] [--pty]\n"
    "                [--lifetime SECONDS] [--log FILE] [--devices FILE] [--speed FACTOR]\n"
    "                [FAULTS]\n\n"
    "It listens on 127.0.0.1 only, answers every exchange of the configuration and debug\n"
    "protocols (an upload answers what the last download wrote), prints the ports it took and\n"
    "'ready', one per line (tcp PORT, mgmt PORT, udp PORT, pty PATH, modbus-pty PATH), and stops\n"
    "by itself after its lifetime, or on Ctrl+C.\n\n"
    "The gateway side: after a download each HART channel polls the downloaded commands of its\n"
    "nodes in download order, at the channel's pace (Delay Between Polls, or the transaction's\n"
    "time on the line when longer; a silent device costs its time-outs and repetitions), and\n"
    "copies each reply into receive memory: Basic from reply data byte 0 for the receive\n"
    "length, Advanced by segments with their register swap and the \"Command Status\" segment\n"
    "(communication status 0 and the response code; 80 00 when the device stayed silent, whose\n"
    "data are kept, or emptied after N silent rounds with \"Clear\"). Request data come from send\n"
    "memory.\n\n"
    "Modbus: the TCP port answers Modbus TCP beside the configuration tunnel (function code 03\n"
    "at FE6F): function codes 3 and 4 read registers 0-1499 (receive memory) and 1500-2499 (send\n"
    "memory), register n holding memory byte 2n as its high byte and 2n+1 as its low byte;\n"
    "6 and 16 write send registers; unit identifiers 0, 1 and 255 alike. A write to a receive\n"
    "register, an address past 2499, a bad count or another function code gets the exception\n"
    "response, another unit exception 0B (target device failed to respond). vela-3h-rtu with\n"
    "--pty answers Modbus RTU on a second pseudo-terminal (modbus-pty) at the slave address of\n"
    "the downloaded network-side block (default 1).\n\n"
    "options:\n"
    "  --model MODEL       vela-1h-tcp, vela-3h-tcp (default) or vela-3h-rtu\n"
    "  --tcp-port PORT     the configuration port (the gateway's 502); 0 or none: any free port\n"
    "  --mgmt-port PORT    the management port (the gateway's 18801); 0 or none: any free port\n"
    "  --udp-port PORT     the search port; none: the management port's number when it is free,\n"
    "                      else any free port\n"
    "  --pty               also answer on a pseudo-terminal (for --serial PATH of korvanctl)\n"
    "  --lifetime SECONDS  stop after this time, default 30 (at most 65535)\n"
    "  --log FILE          write every frame received, one line of hexadecimal bytes each\n"
    "  --devices FILE      the HART devices behind the channels (below); without it a device\n"
    "                      answers at every polled address with values moving over a minute\n"
    "  --speed FACTOR      simulated time runs FACTOR (1-1000) times faster: the channels poll\n"
    "                      and the values move that much sooner, default 1\n"
    "  -h, --help          this help\n"
    "  --version           the version\n\n"
    "faults (exchanges are the frames received on any port, counted from 1; 0 is off):\n"
    "  --silent-from N     no answer to the Nth exchange and every later one: the client\n"
    "                      times out\n"
    "  --bad-checksum-at N the Nth answer's last byte is off by one: a checksum error\n"
    "  --truncate-at N     only the first half of the Nth answer is sent\n"
    "  --garbage-at N      the Nth answer is replaced by rubbish of the same length\n"
    "  --close-at N        the connection is closed instead of answering the Nth exchange (TCP)\n"
    "  --split-at N        the Nth answer goes in two parts, the second 100 ms after the first\n"
    "  --late-at N         the Nth answer is held back for --late-ms\n"
    "  --late-ms MS        how long --late-at holds the answer back, default 1500\n"
    "  --refuse            nothing listens on the TCP ports: every connection is refused\n\n"
    "devices file (JSON; every key but channel and address may be left out):\n"
    "  {\"devices\": [{\"channel\": 1, \"address\": 0, \"tag\": \"TT-101\", \"manufacturer\": 38,\n"
    "    \"pv\": {\"value\": 23.5, \"unit\": 32}, \"sv\": {\"value\": 1.25, \"unit\": 7},\n"
    "    \"tv\": {\"value\": 0.0, \"unit\": 32}, \"qv\": {\"value\": 0.0, \"unit\": 32},\n"
    "    \"current\": 12.0, \"percent\": 50.0, \"wave\": {\"amplitude\": 0.0, \"period_s\": 60},\n"
    "    \"device_type\": 7, \"device_id\": 5898241, \"long_tag\": \"Reactor inlet temperature\",\n"
    "    \"descriptor\": \"REACTOR INLET\",\n"
    "    \"revisions\": {\"universal\": 7, \"device\": 1, \"software\": 1, \"hardware\": 1}}]}\n"
    "  channel 1-3 (the model's), polling address 0-63, tag up to 8 packed-ASCII characters,\n"
    "  unit codes 0-255; \"wave\" moves every value by up to +/- amplitude once per period_s\n"
    "  (amplitude 0 or no wave holds them). device_type 0-255 (default 7) and device_id 0-16777215\n"
    "  (default a number unique per channel and address) make the long address with the\n"
    "  manufacturer; long_tag up to 32 ISO Latin-1 characters (default empty); descriptor up to\n"
    "  16 packed-ASCII characters (default VELA-SIM DEVICE); revisions 0-255 each, hardware 0-31\n"
    "  (defaults 7, 1, 1, 1). An address with no device stays silent. A device answers commands\n"
    "  0, 1, 2, 3, 9, 11, 12, 13 and 20 with its values, every other catalogued command with its\n"
    "  reply layout filled with zeros, and the rest with response code 64.\n\n"
    "pass-through (4B): a HART request frame (preambles, delimiter 02 or 82, short or long\n"
    "  address, command, byte count, data, check byte) goes to the channel's device it addresses,\n"
    "  and the reply carries the device's whole HART reply frame (5 preambles, delimiter 06 or\n"
    "  86, the address, command, byte count, response code, device status, data, check byte);\n"
    "  an address with no device leaves the reply empty (4B 00). Other bytes are looped back.\n\n"
    "miswire: a device may mis-wire the gateway's Modbus copy of one command on purpose, for a\n"
    "  loop check to find: \"miswire\": {\"command\": 3, \"byte\": 5, \"fault\": \"swap-words\"}\n"
    "  swaps the two words of the float from reply data byte 5 (C D A B); \"fault\": \"shift-byte\"\n"
    "  moves its four bytes one byte later. The command IO data answer is left as the device\n"
    "  sends it.\n\n"
    "example: vela-sim --model vela-1h-tcp --tcp-port 1502 --mgmt-port 18802 --lifetime 600\n";

// A command line vela-sim cannot run with; the reason names the option and the value.
struct OptionError {
    // The text printed after 'vela-sim: '. main adds the usage and exits with exitUsage.
    std::string reason;
};

// help and version are only recorded during parsing. main acts on them after the whole line has
// parsed, so a bad option anywhere in the line still ends in an error.
struct Parsed {
    SimOptions options;
    bool help = false;
    bool version = false;
    // The devices file is read after parsing, once --model is known, because the allowed channels
    // depend on the model.
    std::string devicesPath;
};

// Parses the whole value as a base-10 long within [low, high], or throws OptionError naming the
// option and the range. from_chars skips no spaces and takes no '+', and ptr != end rejects
// trailing text such as '80x'. Overflow and out-of-range values, such as 99999 for a port, give
// the same message with '(0-65535)'.
long numberFor(const std::string& option, const std::string& value, long low, long high, const char* what) {
    long number = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || ptr != end || number < low || number > high)
        throw OptionError{"'" + value + "' is not " + what + " for " + option + " (" + std::to_string(low) +
                          "-" + std::to_string(high) + ")"};
    return number;
}

std::uint16_t portFor(const std::string& option, const std::string& value) {
    // The range check makes the cast lossless; 0 asks the system for any free port.
    return static_cast<std::uint16_t>(numberFor(option, value, 0, 65535, "a port number"));
}

int countFor(const std::string& option, const std::string& value) {
    // Exchange numbers up to one billion fit an int; 0 turns the fault off.
    return static_cast<int>(numberFor(option, value, 0, 1'000'000'000, "an exchange number"));
}

// The options without a value; false for any other word.
bool applyFlag(const std::string& word, Parsed& parsed) {
    if (word == "--help" || word == "-h") {
        parsed.help = true;
    } else if (word == "--version") {
        parsed.version = true;
    } else if (word == "--pty") {
        // Refused at parse time on a platform without pseudo-terminals, so start() never asks for
        // one there.
        if (!korvan::sim::platform::hasPseudoTerminals())
            throw OptionError{"--pty is not available on Windows, which has no pseudo-terminals; the TCP, "
                              "management and UDP ports answer as on Linux"};
        parsed.options.pseudoTerminal = true;
    } else if (word == "--refuse") {
        parsed.options.faults.refuseConnections = true;
    } else {
        return false;
    }
    return true;
}

// Must name every option that applyValue or applyFaultValue handles; a value option missing here
// is reported as unknown. A listed option that no branch matches falls through to applyFaultValue,
// which leaves the faults unchanged.
bool takesValue(const std::string& word) {
    return word == "--model" || word == "--log" || word == "--devices" || word == "--speed" ||
           word == "--tcp-port" || word == "--mgmt-port" || word == "--udp-port" || word == "--lifetime" ||
           word == "--silent-from" || word == "--bad-checksum-at" || word == "--truncate-at" ||
           word == "--garbage-at" || word == "--close-at" || word == "--split-at" || word == "--late-at" ||
           word == "--late-ms";
}

// The exchange numbers at which a fault is played, by their option.
constexpr std::array<std::pair<std::string_view, int FaultPlan::*>, 7> faultExchanges{{
    {"--silent-from", &FaultPlan::silentFrom},
    {"--bad-checksum-at", &FaultPlan::badChecksumAt},
    {"--truncate-at", &FaultPlan::truncateAt},
    {"--garbage-at", &FaultPlan::garbageAt},
    {"--close-at", &FaultPlan::closeAt},
    {"--split-at", &FaultPlan::splitAt},
    {"--late-at", &FaultPlan::lateAt},
}};

// The fault options: an exchange number, or how late the late answer is.
void applyFaultValue(const std::string& word, const std::string& value, FaultPlan& faults) {
    // --late-ms is not an exchange number, so it gets its own range in milliseconds.
    if (word == "--late-ms") {
        faults.lateMs = static_cast<int>(numberFor(word, value, 0, 65535, "a number of milliseconds"));
        return;
    }
    // Each table entry holds a pointer to a FaultPlan member, and the matching one is assigned
    // through it; for example, --close-at 3 sets faults.closeAt to 3. A word in no entry leaves
    // faults as they were.
    for (const auto& [option, exchange] : faultExchanges)
        if (word == option)
            faults.*exchange = countFor(word, value);
}

// Each branch simply assigns, so a repeated option overrides its earlier value.
void applyValue(const std::string& word, const std::string& value, Parsed& parsed) {
    SimOptions& options = parsed.options;
    if (word == "--model") {
        const auto model = korvan::parseModelName(value);
        if (!model)
            throw OptionError{"unknown model '" + value +
                              "' for --model (vela-1h-tcp, vela-3h-tcp or vela-3h-rtu)"};
        options.model = *model;
    } else if (word == "--log") {
        options.logPath = value;
    } else if (word == "--speed") {
        // Only whole factors from 1 to 1000 are accepted; they are stored as double for the
        // engine's time scaling.
        options.timeScale = static_cast<double>(numberFor(word, value, 1, 1000, "a speed factor"));
    } else if (word == "--devices") {
        parsed.devicesPath = value;
    } else if (word == "--tcp-port") {
        options.configurationPort = portFor(word, value);
    } else if (word == "--mgmt-port") {
        options.managementPort = portFor(word, value);
    } else if (word == "--udp-port") {
        options.searchPort = portFor(word, value);
    } else if (word == "--lifetime") {
        // Seconds are limited to 65535 first, so the product, at most 65535000 ms, fits an int. 0
        // makes run() return at once.
        options.lifetimeMs = static_cast<int>(numberFor(word, value, 0, 65535, "a number of seconds")) * 1000;
    } else {
        applyFaultValue(word, value, options.faults);
    }
}

// Walks the words left to right. A flag is applied on its own. A value option takes the next word
// whatever it looks like, so '--log --pty' logs to a file named --pty. Any other word is an
// unknown option if it starts with '-', and an unexpected argument otherwise.
Parsed parseOptions(const std::vector<std::string>& words) {
    Parsed parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (applyFlag(word, parsed))
            continue;
        if (!takesValue(word))
            throw OptionError{word.starts_with("-") ? "unknown option '" + word + "'"
                                                    : "unexpected argument '" + word + "'"};
        // Checked before reading the next word, so an option left alone at the end, such as
        // '--model', reports that it needs a value.
        if (i + 1 >= words.size())
            throw OptionError{word + " needs a value"};
        const std::string& value = words[++i];
        applyValue(word, value, parsed);
    }
    return parsed;
}

} // namespace

// Prints the model, the ports and any terminal paths, one per line, and then 'ready'. endl flushes
// the output, so a process reading stdout through a pipe sees the ports before run() blocks.
int main(int argc, char** argv) {
    // argv[0] is skipped; the remaining words keep their order for parseOptions.
    const std::vector<std::string> words(argv + 1, argv + argc);
    Parsed parsed;
    try {
        parsed = parseOptions(words);
    } catch (const OptionError& error) {
        std::cerr << "vela-sim: " << error.reason << '\n' << usage << "'vela-sim --help' tells more.\n";
        // Option errors exit with 64 and print the reason and usage on stderr; a failed start
        // exits with 1.
        return exitUsage;
    }
    // --help is checked before --version, so giving both prints the help.
    if (parsed.help) {
        std::cout << help;
        return 0;
    }
    if (parsed.version) {
        std::cout << "vela-sim " KORVAN_VERSION "\n";
        return 0;
    }
    if (!parsed.devicesPath.empty()) {
        std::string reason;
        // The channel total comes from the chosen model; reason explains a failed read.
        parsed.options.devices = korvan::sim::readDeviceFile(
            parsed.devicesPath, korvan::channelTotal(parsed.options.model), reason);
        if (!parsed.options.devices) {
            std::cerr << "vela-sim: --devices " << reason << '\n';
            return exitUsage;
        }
    }
    const SimOptions& options = parsed.options;
    // The options are passed by value, so the simulator keeps its own copy.
    korvan::sim::VelaSimulator simulator(options);
    std::string reason;
    // start() errors name the port and option that failed, e.g. a --tcp-port already in use.
    if (!simulator.start(reason)) {
        std::cerr << "vela-sim: " << reason << '\n';
        return 1;
    }
    std::cout << "model " << korvan::modelName(options.model) << '\n'
              << "tcp " << simulator.configurationPort() << '\n'
              << "mgmt " << simulator.managementPort() << '\n'
              << "udp " << simulator.searchPort() << '\n';
    // The path stays empty without --pty, and the Modbus path also stays empty unless the model is
    // vela-3h-rtu, so each line is printed only then.
    if (!simulator.pseudoTerminalPath().empty())
        std::cout << "pty " << simulator.pseudoTerminalPath() << '\n';
    if (!simulator.modbusTerminalPath().empty())
        std::cout << "modbus-pty " << simulator.modbusTerminalPath() << '\n';
    std::cout << "ready" << std::endl;
    // Blocks for the simulator's lifetime; main returns 0 once run() ends.
    simulator.run();
    return 0;
}
