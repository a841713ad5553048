#pragma once

#include "link/LinkRequest.h"

#include <string>

namespace korvan {

// How the core reaches a gateway: TCP or a serial line (a USB adapter or a pseudo-terminal).
// Download, upload and the debug tools are written once against this interface.
class GatewayLink {
public:
    virtual ~GatewayLink() = default;

    [[nodiscard]] virtual bool isEthernet() const = 0;
    // The address the gateway is reached at on Ethernet; empty on a serial line.
    [[nodiscard]] virtual std::string peerAddress() const { return {}; }

    // A serial link opens its port here (0, or 4 when it cannot); TCP opens per exchange.
    [[nodiscard]] virtual ResultCode open() = 0;
    virtual void close() = 0;

    // One frame and its answer. On TCP one connection per exchange, followed by the 15 ms
    // pause, unless a session is open.
    [[nodiscard]] virtual LinkReply exchange(const LinkRequest& request) = 0;
    // A frame that gets no answer (the remote reset).
    [[nodiscard]] virtual LinkFailure sendOnly(const LinkRequest& request) = 0;

    // TCP: keeps one connection for the exchanges until endSession (an upload reads an
    // Advanced command's record and its table entry on one connection). Serial: nothing.
    [[nodiscard]] virtual LinkFailure beginSession(int receiveTimeoutMs, int sendTimeoutMs) = 0;
    virtual void endSession() = 0;

    // The management port (TCP only, no tunnel): sends and reads at least minimum bytes, at
    // most maximum. The serial link answers Setup.
    [[nodiscard]] virtual LinkReply managementExchange(std::span<const std::uint8_t> request,
                                                       std::size_t minimum, std::size_t maximum,
                                                       int receiveTimeoutMs, int sendTimeoutMs) = 0;

    // Serial only: the plain write, and the read after the 50 ms wait (nothing waiting
    // closes the port). TCP answers Write and Read.
    [[nodiscard]] virtual LinkFailure serialWrite(std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual LinkReply serialRead(std::size_t n) = 0;
    // The debug tools' read: up to n bytes, an empty answer when nothing is waiting; the
    // port stays open.
    [[nodiscard]] virtual Bytes serialPollRead(std::size_t n) = 0;
    // The same read for a reply that says its own length (a code, then the number of bytes
    // that follow, as the pass-through's): after the 50 ms wait it waits for the reply to
    // begin as long as the line's time-out, and ends once the reply is whole, not after a
    // pause of the line. A link that cannot tell reads as serialPollRead.
    [[nodiscard]] virtual Bytes serialPollReply(std::size_t n) { return serialPollRead(n); }
};

} // namespace korvan
