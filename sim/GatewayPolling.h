#pragma once

#include "HartDevices.h"
#include "link/PrivateFrame.h"
#include "link/SegmentTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvan::sim {

// The gateway's HART master: after a download each channel runs its downloaded commands in
// download order, one transaction per slot of simulated time, and copies each reply into the
// receive memory as the command's record and segments say.
class GatewayPolling {
public:
    // The device at a channel (0-based) and polling address, or none: a silent address.
    using DeviceLookup = std::function<const SimulatedDevice*(int channel, int address)>;
    using Memory = std::array<std::uint8_t, 5000>;

    // The first status byte the gateway writes for a device that stayed silent: a
    // communication failure (bit 7) with no error bit set, since no reply came to have one.
    static constexpr std::uint8_t NoReplyStatus = 0x80;

    // Takes what a download stored for one channel: its 'C' frame, its 'D' frames in
    // download order and its segment table. The channel starts its round at `seconds`.
    void configure(int channel, std::span<const std::uint8_t> channelRecord,
                   const std::vector<Bytes>& commands, std::span<const std::uint8_t> table, double seconds);
    // Runs every transaction due up to `seconds`.
    void run(double seconds, Memory& memory, const DeviceLookup& devices);

    // The last result of the channel's command k as the node status read reports it: 1
    // answered, 3 no response; nothing before the command has run.
    [[nodiscard]] std::optional<std::uint8_t> commandStatus(int channel, std::size_t k) const;
    // The simulated time one round of the channel takes when every device answers.
    [[nodiscard]] double roundSeconds(int channel) const;

private:
    struct Command {
        int address = 0;
        int number = 0;
        int outputMode = 0; // 0 polling, 1 change of state, 2 initialization, 3 disabled
        int sendStart = 0;
        int sendLength = 0;
        int receiveStart = 0;
        int receiveLength = 0;
        bool advanced = false;
        std::vector<SegmentRecord> segments;
        double answeredSeconds = 0; // its slot in the round
        double silentSeconds = 0;
        // What happened so far.
        bool sent = false;
        Bytes lastRequest;
        int silentRounds = 0;
        std::optional<std::uint8_t> status;
    };
    struct Channel {
        bool polling = true;
        bool clearAfterTimeouts = false;
        int timeoutCount = 0;
        std::vector<Command> commands;
        std::size_t next = 0;
        double nextAt = 0;
        double roundSeconds = 0; // every command, every device silent
    };

    // The command is sent in this round: its output mode and the polling switch say so.
    [[nodiscard]] static bool isDue(const Command& command, bool polling, const Memory& memory);
    void transact(const Channel& channel, Command& command, int index, double seconds, Memory& memory,
                  const DeviceLookup& devices);

    std::array<Channel, 3> channels_;
};

} // namespace korvan::sim
