/*
 * The Ethernet side of GatewayLink: the settings give the peer's host, open() does nothing, the
 * exchange, session and management calls go over TCP, and the serial calls only report failure.
 */
#pragma once

#include "link/GatewayLink.h"
#include "link/LinkSettings.h"
#include "os/TcpConnection.h"

namespace korvan {

// The Ethernet link: every exchange is a tunnel frame on its own connection to the
// configuration port, closed again and followed by a 15 ms pause.
class TcpGatewayLink : public GatewayLink {
public:
    explicit TcpGatewayLink(LinkSettings settings) : settings_(std::move(settings)) {}

    [[nodiscard]] bool isEthernet() const override { return true; }
    // The peer is the host named in the settings.
    [[nodiscard]] std::string peerAddress() const override { return settings_.host; }
    // Nothing is opened ahead of time, so this always succeeds; connections are made per call.
    [[nodiscard]] ResultCode open() override { return ResultCode::Success; }
    // Closing only ends the session.
    void close() override { endSession(); }
    [[nodiscard]] LinkReply exchange(const LinkRequest& request) override;
    [[nodiscard]] LinkFailure sendOnly(const LinkRequest& request) override;
    [[nodiscard]] LinkFailure beginSession(int receiveTimeoutMs, int sendTimeoutMs) override;
    void endSession() override;
    [[nodiscard]] LinkReply managementExchange(std::span<const std::uint8_t> request, std::size_t minimum,
                                               std::size_t maximum, int receiveTimeoutMs,
                                               int sendTimeoutMs) override;
    // This link has no serial line: the serial write always fails, the serial read always returns
    // a read failure, and the poll read returns nothing.
    [[nodiscard]] LinkFailure serialWrite(std::span<const std::uint8_t>) override {
        return LinkFailure::Write;
    }
    [[nodiscard]] LinkReply serialRead(std::size_t) override { return {LinkFailure::Read, {}}; }
    [[nodiscard]] Bytes serialPollRead(std::size_t) override { return {}; }

    // Read-only access to the settings the link was built with.
    [[nodiscard]] const LinkSettings& settings() const { return settings_; }

private:
    [[nodiscard]] LinkFailure connect(os::TcpConnection& connection, std::uint16_t port, int receiveTimeoutMs,
                                      int sendTimeoutMs) const;
    void finish(os::TcpConnection& connection) const;

    LinkSettings settings_;
    os::TcpConnection session_;
};

} // namespace korvan
