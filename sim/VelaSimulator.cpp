/*
 * Runs the simulated gateway on one thread. start() opens the loopback listeners, the search
 * socket and the optional pseudo-terminals. run() then loops: it advances the engine's polling in
 * simulated time, waits up to 50 ms for readable handles and passes each one to its server. Each
 * server cuts complete frames out of a buffer kept per source, numbers the exchange, records the
 * frame, asks the engine for an answer under mutex_, and sends the answer through sendWithFaults,
 * which plays the faults planned for that exchange number. mutex_ guards the engine and the frame
 * log, which other threads read through frames() and withEngine.
 */
#include "VelaSimulator.h"

#include "SimSockets.h"
#include "link/FrameTable.h"
#include "link/TunnelFrame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <modbus-tcp.h>
#include <thread>

namespace korvan::sim {
namespace {

using Clock = std::chrono::steady_clock;

using platform::closeHandle;
using platform::sendAll;

// Formats, for example, port "tcp" with bytes 01 AB as "tcp: 01 AB\n". The 4-byte buffer holds a
// space, two hex digits and the terminator.
std::string hexLine(const std::string& port, std::span<const std::uint8_t> bytes) {
    std::string line = port + ":";
    char text[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(text, sizeof text, " %02X", b);
        line += text;
    }
    return line + "\n";
}

} // namespace

// engine_ is built from options_.model, which works because options_ is declared, and so
// initialised, before engine_.
VelaSimulator::VelaSimulator(SimOptions options) : options_(std::move(options)), engine_(options_.model) {
    engine_.setDeviceReplies(options_.deviceReplies, options_.commandStatuses);
    engine_.setDevices(options_.devices);
}

// closeHandle skips handles still at -1, so destruction works after a failed or partial start().
VelaSimulator::~VelaSimulator() {
    for (Connection& connection : connections_)
        closeHandle(connection.fd);
    closeHandle(configurationListener_);
    closeHandle(managementListener_);
    closeHandle(searchSocket_);
    closeHandle(ptySlave_);
    closeHandle(ptyMaster_);
    closeHandle(modbusPty_.slave);
    closeHandle(modbusPty_.master);
}

// Opens everything in a fixed order and stops at the first failure with reason set. Handles opened
// before that failure stay open until the destructor. The port numbers actually bound are stored
// in the port members, where the accessors read them.
bool VelaSimulator::start(std::string& reason) {
    // Which port could not be had, and why.
    std::string error;
    const auto refused = [&reason, &error](const char* kind, std::uint16_t port, const char* option) {
        reason = std::string("cannot listen on 127.0.0.1 ") + kind + " port " +
                 (port == 0 ? std::string("(any free one)") : std::to_string(port)) + " (" + option +
                 "): " + error;
        return false;
    };
    configurationListener_ =
        platform::openLoopback(true, options_.configurationPort, configurationPort_, error);
    if (configurationListener_ < 0)
        return refused("TCP", options_.configurationPort, "--tcp-port");
    managementListener_ = platform::openLoopback(true, options_.managementPort, managementPort_, error);
    if (managementListener_ < 0)
        return refused("TCP", options_.managementPort, "--mgmt-port");
    // The search shares the management port's number, as on the gateway, when it is free.
    if (options_.searchPort == 0)
        searchSocket_ = platform::openLoopback(false, managementPort_, searchPort_, error);
    // Reached with -1 when a UDP port was given, or when none was given and the management port's
    // number was taken. In both cases options_.searchPort is tried, where 0 means any free port.
    if (searchSocket_ < 0)
        searchSocket_ = platform::openLoopback(false, options_.searchPort, searchPort_, error);
    if (searchSocket_ < 0)
        return refused("UDP", options_.searchPort, "--udp-port");
    // The listeners are opened first and closed afterwards, so the reported port numbers were real
    // and free at start. Their handles become -1, which waitReadable never reports as ready.
    if (options_.faults.refuseConnections) {
        // The ports stay reserved in name only: a connection attempt is refused.
        closeHandle(configurationListener_);
        closeHandle(managementListener_);
    }
    // A failed openTerminal sets reason itself, so start() returns its text unchanged.
    if (options_.pseudoTerminal) {
        if (!platform::openTerminal(ptyMaster_, ptySlave_, ptyPath_, reason))
            return false;
        // The serial model's Modbus side has a line of its own, as on the gateway, where the
        // configuration port and the Modbus port are two sockets.
        if (options_.model == GatewayModel::Vela3hRtu &&
            !platform::openTerminal(modbusPty_.master, modbusPty_.slave, modbusPty_.path, reason))
            return false;
    }
    return true;
}

// Returns a copy taken under the lock, so the caller can read it while run() keeps appending.
std::vector<LoggedFrame> VelaSimulator::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

// Loops until stop() is called or the lifetime runs out. With lifetimeMs 0 the deadline has
// already passed, and no handle is served.
void VelaSimulator::run() {
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::milliseconds(options_.lifetimeMs);
    while (!stopping_ && Clock::now() < deadline) {
        // The gateway's HART side runs in simulated time, caught up at every turn of the loop:
        // a transaction takes a few hundred milliseconds, the loop turns at least every 50.
        {
            // Wall time since the loop started is scaled by timeScale: with --speed 10, 2 s of
            // clock gives the engine 20 s of simulated time.
            const std::chrono::duration<double> elapsed = Clock::now() - started;
            std::lock_guard lock(mutex_);
            engine_.runPolling(elapsed.count() * options_.timeScale, elapsed.count());
        }
        // The order is fixed: five slots for the listeners, the search socket and the terminals,
        // followed by the connections in connections_ order. Closed or absent handles are -1 and
        // never ready, so ready[i] always maps back to slot i.
        std::vector<int> watched{configurationListener_, managementListener_, searchSocket_, ptyMaster_,
                                 modbusPty_.master};
        for (const Connection& connection : connections_)
            watched.push_back(connection.fd);
        const std::vector<bool> ready = platform::waitReadable(watched, 50);
        if (ready.empty()) {
            // A silent interval ends an RTU frame: what came before it and was no request is
            // dropped.
            modbusPty_.buffer.clear();
            continue;
        }
        if (ready[0])
            acceptOn(configurationListener_, false);
        if (ready[1])
            acceptOn(managementListener_, true);
        if (ready[2])
            serveSearch();
        if (ready[3])
            servePseudoTerminal();
        if (ready[4])
            serveModbusTerminal();
        // Index 5 of watched and ready is connections_[0]. Connections appended by acceptOn above
        // are not in watched, and the loop stops at watched.size(), so new connections are served
        // from the next turn.
        constexpr std::size_t firstConnection = 5;
        for (std::size_t i = firstConnection; i < watched.size(); ++i) {
            if (!ready[i])
                continue;
            Connection& connection = connections_[i - firstConnection];
            // false means the peer closed, or the connection must end. The handle is closed now,
            // and the entry is removed only after the loop so the indices stay valid while
            // iterating.
            if (!serveConnection(connection))
                closeHandle(connection.fd);
        }
        std::erase_if(connections_, [](const Connection& connection) { return connection.fd < 0; });
        // Published through the atomic so openConnections() can read it from other threads.
        openConnections_ = static_cast<int>(connections_.size());
    }
}

// A failed accept is ignored. The new connection starts with an empty buffer and is watched from
// the next loop turn.
void VelaSimulator::acceptOn(int listener, bool management) {
    const int fd = platform::acceptConnection(listener);
    if (fd < 0)
        return;
    connections_.push_back({fd, management, {}});
}

// Records the frame under the lock, then asks the engine: frames on "mgmt" get a management
// answer, and all others are answered as private frames. The hex log is opened and closed for each
// frame outside the lock, so it can be read while it grows. On "tcp" the answer is wrapped in a
// tunnel answer carrying the request's transaction and frame type.
std::optional<Bytes> VelaSimulator::answerFrame(const std::string& port, std::span<const std::uint8_t> frame,
                                                std::size_t tunnelLength, std::uint16_t transaction,
                                                std::uint8_t frameType) {
    std::optional<Bytes> answer;
    {
        std::lock_guard lock(mutex_);
        frames_.push_back({port, Bytes(frame.begin(), frame.end()), transaction, frameType});
        if (port == "mgmt")
            answer = engine_.answerManagement(frame);
        else
            answer = engine_.answerPrivate(frame);
    }
    if (!options_.logPath.empty())
        if (FILE* log = std::fopen(options_.logPath.c_str(), "a")) {
            std::fputs(hexLine(port, frame).c_str(), log);
            std::fclose(log);
        }
    if (answer && port == "tcp") {
        // tunnelLength is the length the request asked for. 0 means none, and then the tunnel
        // answer is sized to its header plus the answer, e.g. tunnelAnswerOffset + 12 for a
        // 12-byte answer.
        const std::size_t length = tunnelLength != 0 ? tunnelLength : tunnelAnswerOffset + answer->size();
        answer = tunnelAnswer(transaction, frameType, *answer, length);
    }
    return answer;
}

// Plays every fault planned for this exchange, in this order: silence, checksum, garbage,
// truncation, delay, then a split or a whole send. Several faults can hit one exchange. Callers
// count exchanges from 1, so a fault field of 0 never matches.
void VelaSimulator::sendWithFaults(int fd, Bytes answer, int exchange, bool tunnelled) {
    const FaultPlan& faults = options_.faults;
    if (faults.silentFrom != 0 && exchange >= faults.silentFrom)
        return;
    if (exchange == faults.badChecksumAt && !answer.empty()) {
        // The private answer's checksum: the last byte of the answer, or of the private part
        // inside a padded tunnel answer.
        std::size_t at = answer.size() - 1;
        // In a tunnel answer the private frame starts at tunnelAnswerOffset and may be followed by
        // padding, so its length is read back with requestFrameLength. When that fails or runs
        // past the end, the last byte of the whole answer is changed instead.
        if (tunnelled && answer.size() > tunnelAnswerOffset + 1) {
            const auto size = requestFrameLength(std::span(answer).subspan(tunnelAnswerOffset));
            if (size && tunnelAnswerOffset + *size <= answer.size())
                at = tunnelAnswerOffset + *size - 1;
        }
        // The byte wraps, so 0xFF becomes 0x00, which still differs from the original.
        answer[at] = static_cast<std::uint8_t>(answer[at] + 1);
    }
    // Each byte depends only on its index, so the rubbish has the answer's length and is the same
    // on every run.
    if (exchange == faults.garbageAt)
        for (std::size_t i = 0; i < answer.size(); ++i)
            answer[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 37));
    // Integer halving: a 9-byte answer sends 4 bytes, and a 1-byte answer sends none.
    if (exchange == faults.truncateAt)
        answer.resize(answer.size() / 2);
    // The sleep blocks run()'s whole loop, so every other port and the engine's polling wait as
    // well.
    if (exchange == faults.lateAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(faults.lateMs));
    // A 1-byte answer cannot be split and is sent whole. A 9-byte answer goes as 4 bytes, then 5
    // bytes 100 ms later.
    if (exchange == faults.splitAt && answer.size() > 1) {
        const std::size_t half = answer.size() / 2;
        sendAll(fd, std::span(answer).first(half));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sendAll(fd, std::span(answer).subspan(half));
        return;
    }
    sendAll(fd, answer);
}

// Reads once, then answers every complete frame in the buffer; a partial frame stays for the next
// read. Returns false to have run() close the connection: when the peer closed or failed, when a
// frame is neither tunnel nor Modbus, or at the close-at fault.
bool VelaSimulator::serveConnection(Connection& connection) {
    const platform::Received got = platform::receiveWaiting(connection.fd, connection.buffer);
    if (got != platform::Received::Data)
        return got == platform::Received::Nothing;
    while (true) {
        Bytes& buffer = connection.buffer;
        std::size_t size = 0;
        if (connection.management) {
            if (buffer.size() < 8)
                return true;
            // Management frames have an 8-byte header with a big-endian 32-bit body length at
            // bytes 4-7. For example, 00 00 00 10 gives a frame of 8 + 16 = 24 bytes.
            size =
                8 + static_cast<std::size_t>(buffer[4] << 24 | buffer[5] << 16 | buffer[6] << 8 | buffer[7]);
            // Capped at 1032 bytes, so a huge length cannot make the connection wait forever. A
            // frame claiming more is cut at that size, and the remainder is read as the next
            // frame.
            size = std::min<std::size_t>(size, 8 + 1024);
        } else {
            if (buffer.size() < 6)
                return true;
            // Modbus TCP's header: the length at bytes 4-5 counts the bytes after byte 5, so 00 06
            // gives a 12-byte frame.
            size = 6 + static_cast<std::size_t>(buffer[4] << 8 | buffer[5]);
        }
        if (buffer.size() < size)
            return true;
        const Bytes frame(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
        // The exchange is counted before the frame is understood, so every complete frame, Modbus
        // included, uses up an exchange number.
        const int exchange = ++exchanges_;
        std::optional<Bytes> answer;
        // Function code 03 at register FE6F is the configuration tunnel; every other request
        // with the Modbus protocol identifier 0 is the PLC's.
        const bool tunnelled = frame.size() >= 10 && frame[7] == 0x03 && frame[8] == 0xFE && frame[9] == 0x6F;
        if (connection.management) {
            answer = answerFrame("mgmt", frame, 0, 0, 0);
        } else if (const auto tunnel = tunnelled ? parseTunnelFrame(frame) : std::nullopt) {
            answer = answerFrame("tcp", tunnel->privateFrame, tunnelAnswerLength(tunnel->privateFrame),
                                 tunnel->transaction, tunnel->frameType);
        } else if (!tunnelled && frame[2] == 0 && frame[3] == 0 && frame.size() >= 8 &&
                   frame.size() <= MODBUS_TCP_MAX_ADU_LENGTH) {
            // answerModbus is handed the socket itself, and continue skips the close-at check and
            // sendWithFaults below. silent-from is therefore the only fault that reaches Modbus
            // requests.
            if (options_.faults.silentFrom == 0 || exchange < options_.faults.silentFrom)
                answerModbus(modbusTcp_, connection.fd, frame);
            continue;
        } else {
            return false; // neither the tunnel nor Modbus: the gateway drops the connection
        }
        // close-at wins over sending: the answer has been computed and logged but is never sent.
        if (exchange == options_.faults.closeAt)
            return false;
        // Answers on configuration connections are tunnel answers, so the checksum fault looks for
        // the private part inside them.
        if (answer)
            sendWithFaults(connection.fd, std::move(*answer), exchange, !connection.management);
    }
}

// Handles one datagram per readiness. An unreadable or empty datagram returns before it counts as
// an exchange. The answer goes to the sender searchAnswers times, and silent-from is the only
// fault applied.
void VelaSimulator::serveSearch() {
    platform::Peer sender;
    const std::optional<Bytes> datagram = platform::receiveDatagram(searchSocket_, sender);
    if (!datagram || datagram->empty())
        return;
    const std::span<const std::uint8_t> request(*datagram);
    std::optional<Bytes> answer;
    {
        std::lock_guard lock(mutex_);
        frames_.push_back({"udp", Bytes(request.begin(), request.end()), 0, 0});
        answer = engine_.answerSearch(request);
    }
    const int exchange = ++exchanges_;
    if (!answer || (options_.faults.silentFrom != 0 && exchange >= options_.faults.silentFrom))
        return;
    for (int i = 0; i < options_.searchAnswers; ++i)
        platform::sendDatagram(searchSocket_, sender, *answer);
    // Incremented after the sends, so a reader that sees the new count knows the datagrams were
    // already handed to the socket.
    ++searchesAnswered_;
}

// Serial frames have no outer header, so requestFrameLength finds each frame's length from its
// first bytes. When it cannot, or the frame is incomplete, the bytes wait for the next read.
void VelaSimulator::servePseudoTerminal() {
    if (platform::receiveWaiting(ptyMaster_, ptyBuffer_) != platform::Received::Data)
        return;
    while (!ptyBuffer_.empty()) {
        const auto size = requestFrameLength(ptyBuffer_);
        if (!size || ptyBuffer_.size() < *size)
            return;
        const Bytes frame(ptyBuffer_.begin(), ptyBuffer_.begin() + static_cast<std::ptrdiff_t>(*size));
        ptyBuffer_.erase(ptyBuffer_.begin(), ptyBuffer_.begin() + static_cast<std::ptrdiff_t>(*size));
        const int exchange = ++exchanges_;
        if (auto answer = answerFrame("pty", frame, 0, 0, 0))
            sendWithFaults(ptyMaster_, std::move(*answer), exchange, false);
    }
}

// The ModbusSide answers from engine_.memory() under the lock, since the engine's polling writes
// that memory. The request is logged as "modbus" but, unlike in answerFrame, is not added to
// frames_.
void VelaSimulator::answerModbus(ModbusSide& side, int fd, std::span<const std::uint8_t> request) {
    {
        std::lock_guard lock(mutex_);
        side.answer(fd, request, engine_.memory());
    }
    if (!options_.logPath.empty())
        if (FILE* log = std::fopen(options_.logPath.c_str(), "a")) {
            std::fputs(hexLine("modbus", request).c_str(), log);
            std::fclose(log);
        }
}

// Scans the RTU byte stream for frames whose CRC checks out, resynchronising one byte at a time.
// run() clears this buffer after every 50 ms wait with nothing ready.
void VelaSimulator::serveModbusTerminal() {
    Bytes& buffer = modbusPty_.buffer;
    if (platform::receiveWaiting(modbusPty_.master, buffer) != platform::Received::Data)
        return;
    while (!buffer.empty()) {
        const auto size = ModbusSide::rtuRequestSize(buffer);
        if (!size || buffer.size() < *size)
            return;
        const std::span<const std::uint8_t> request(buffer.data(), *size);
        // The CRC is carried low byte first: a CRC of 0x1234 must end the frame with 34 12.
        const std::uint16_t crc = ModbusSide::crc16(request.first(*size - 2));
        if (request[*size - 2] != (crc & 0xFF) || request[*size - 1] != crc >> 8) {
            // Not a frame start: look for one a byte further on.
            buffer.erase(buffer.begin());
            continue;
        }
        const int exchange = ++exchanges_;
        // withEngine takes mutex_ itself, so it is called here outside any lock.
        const std::uint8_t slave =
            withEngine([](const GatewayEngine& engine) { return engine.modbusSlaveAddress(); });
        // A slave answers its own address only; a broadcast (address 0) is not carried out.
        if (slave != 0 && request[0] == slave &&
            (options_.faults.silentFrom == 0 || exchange < options_.faults.silentFrom))
            answerModbus(modbusRtu_, modbusPty_.master, request);
        // The frame is consumed whether it was answered, a broadcast or addressed to another
        // slave. request points into buffer, so the bytes are erased only after answerModbus has
        // used them.
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*size));
    }
}

} // namespace korvan::sim
