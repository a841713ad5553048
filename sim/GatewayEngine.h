#pragma once

#include "GatewayPolling.h"
#include "HartDevices.h"
#include "hart/HartFrame.h"
#include "link/PrivateFrame.h"
#include "model/GatewayModel.h"

#include <array>
#include <map>
#include <optional>

namespace korvan::sim {

// The gateway's side of every exchange: what a download wrote is stored and an upload is
// answered with exactly that; the data memory, the diagnosis counters and the simulated HART
// devices answer the debug tools. Pure bytes in, bytes out: the sockets are the server's.
class GatewayEngine {
public:
    explicit GatewayEngine(GatewayModel model);

    // The answer to a private frame, or nothing for a frame that gets none.
    [[nodiscard]] std::optional<Bytes> answerPrivate(std::span<const std::uint8_t> frame);
    // The answer on the management port (TCP, no tunnel).
    [[nodiscard]] std::optional<Bytes> answerManagement(std::span<const std::uint8_t> request);
    // The answer to a UDP search request.
    [[nodiscard]] std::optional<Bytes> answerSearch(std::span<const std::uint8_t> request) const;

    // Fixed answers of the simulated devices (see SimOptions).
    void setDeviceReplies(std::map<int, Bytes> replies, std::map<int, std::uint8_t> statuses) {
        deviceReplies_ = std::move(replies);
        commandStatuses_ = std::move(statuses);
    }

    // The slave address the network-side block gives the serial Modbus side; 0 when the block
    // is not in the Modbus slave mode.
    [[nodiscard]] std::uint8_t modbusSlaveAddress() const;

    // The devices behind the channels: those of a --devices file, or with none a device at
    // every address the downloaded configuration polls.
    void setDevices(std::optional<DeviceSet> devices) { fileDevices_ = std::move(devices); }
    // Runs the channels' polling up to `seconds` of simulated time. A channel a download
    // changed is taken up once the download has left it alone for a moment of the clock
    // (`clockSeconds`), so that a long download is not replanned at every frame.
    void runPolling(double seconds, double clockSeconds);
    [[nodiscard]] const GatewayPolling& polling() const { return polling_; }

    [[nodiscard]] int resetCount() const { return resets_; }
    [[nodiscard]] const Bytes& segmentTable(int channel) const {
        return channels_.at(channelSlot(channel)).table;
    }
    [[nodiscard]] std::array<std::uint8_t, 5000>& memory() { return memory_; }

private:
    struct Channel {
        Bytes record;                // the last 'C' frame
        std::vector<Bytes> commands; // the 'D' frames in download order
        Bytes table;                 // the segment table bytes
        int requests = 0;
        int errors = 0;
        bool changed = false; // a download wrote it since the polling last took it up
        double changedAt = 0; // on the clock
    };

    [[nodiscard]] static std::size_t channelSlot(int channel) {
        return static_cast<std::size_t>(channel % 3);
    }
    Channel& channel(std::uint8_t index) { return channels_[channelSlot(index)]; }

    // The frames of the debug tools.
    [[nodiscard]] std::optional<Bytes> answerDebug(std::span<const std::uint8_t> frame);
    // Keeps a 'C', 'D' or table piece frame and answers its acknowledgement.
    [[nodiscard]] Bytes storeDownloaded(std::span<const std::uint8_t> frame);
    [[nodiscard]] Bytes channelRecord(std::uint8_t index);
    [[nodiscard]] Bytes commandRecord(std::uint8_t index, std::uint8_t i);
    [[nodiscard]] Bytes tableBytes(std::uint8_t index, std::uint16_t offset, std::uint8_t count);
    [[nodiscard]] Bytes channelStatus(std::uint8_t index);
    [[nodiscard]] Bytes nodeStatus(std::uint8_t index);
    [[nodiscard]] Bytes memoryRead(std::span<const std::uint8_t> frame);
    [[nodiscard]] Bytes memoryWrite(std::span<const std::uint8_t> frame);
    [[nodiscard]] Bytes commandData(std::uint8_t index, std::uint8_t node);
    void writeTable(std::span<const std::uint8_t> frame);
    [[nodiscard]] Bytes passThrough(std::uint8_t index, std::span<const std::uint8_t> bytes);
    [[nodiscard]] const SimulatedDevice* addressedDevice(int channelIndex, const HartAddress& address);
    void advanceDevices();
    [[nodiscard]] const SimulatedDevice* deviceAt(int channel, int address);

    GatewayModel model_;
    std::array<Channel, 3> channels_;
    Bytes serialBlock_;
    Bytes ethernetBlock_;
    std::array<std::uint8_t, 5000> memory_{};
    int resets_ = 0;
    int tick_ = 0;
    std::map<int, Bytes> deviceReplies_;
    std::map<int, std::uint8_t> commandStatuses_;
    std::optional<DeviceSet> fileDevices_;
    DeviceSet defaultDevices_;
    GatewayPolling polling_;
    double seconds_ = 0;
    double clockSeconds_ = 0;
};

} // namespace korvan::sim
