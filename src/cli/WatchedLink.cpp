/*
 * Wraps one GatewayLink, built here from Ethernet settings as a TCP link, from a device name as a
 * serial link, or from a target through makeLink, and passes every call on to it. On the way back
 * each call's failure is recorded together with the port or line it happened on. failureContext
 * later turns that record into one line naming the host and port or the serial device.
 */
#include "WatchedLink.h"

#include "link/SerialGatewayLink.h"
#include "link/TcpGatewayLink.h"
#include "session/GatewayTarget.h"

namespace korvan::cli {
namespace {

std::string portText(std::uint16_t port) {
    return std::to_string(port);
}

} // namespace

WatchedLink::WatchedLink(LinkSettings settings)
    : inner_(std::make_unique<TcpGatewayLink>(settings)), settings_(std::move(settings)) {}

WatchedLink::WatchedLink(std::string device)
    : inner_(std::make_unique<SerialGatewayLink>(device)), device_(std::move(device)) {}

// Both the target's Ethernet settings and its serial device are kept, whichever link makeLink
// builds, so failureContext can name either one.
WatchedLink::WatchedLink(const GatewayTarget& target)
    : inner_(makeLink(target)), settings_(target.ethernet), device_(target.serialDevice) {}

// Only a real failure is recorded, and it replaces any earlier one. A later successful call leaves
// the record as it was, so anyFailure and failureContext report the command's most recent failure,
// not the result of the last call.
LinkFailure WatchedLink::watched(LinkFailure failure, Where where) {
    if (failure != LinkFailure::None)
        failure_ = Failure{where, failure};
    return failure;
}

ResultCode WatchedLink::open() {
    const ResultCode opened = inner_->open();
    // A failed open is recorded as SerialOpen with kind Setup, which failureContext answers with
    // serialOpenContext for device_.
    if (!succeeded(opened))
        failure_ = Failure{Where::SerialOpen, LinkFailure::Setup};
    return opened;
}

LinkReply WatchedLink::exchange(const LinkRequest& request) {
    LinkReply reply = inner_->exchange(request);
    watched(reply.failure, isEthernet() ? Where::ConfigurationPort : Where::SerialLine);
    return reply;
}

LinkFailure WatchedLink::sendOnly(const LinkRequest& request) {
    return watched(inner_->sendOnly(request), isEthernet() ? Where::ConfigurationPort : Where::SerialLine);
}

LinkFailure WatchedLink::beginSession(int receiveTimeoutMs, int sendTimeoutMs) {
    return watched(inner_->beginSession(receiveTimeoutMs, sendTimeoutMs), Where::ConfigurationPort);
}

LinkReply WatchedLink::managementExchange(std::span<const std::uint8_t> request, std::size_t minimum,
                                          std::size_t maximum, int receiveTimeoutMs, int sendTimeoutMs) {
    LinkReply reply = inner_->managementExchange(request, minimum, maximum, receiveTimeoutMs, sendTimeoutMs);
    // Management exchanges are recorded only on Ethernet, and serial reads and writes only on the
    // serial line, so the recorded Where always matches the link kind.
    if (isEthernet())
        watched(reply.failure, Where::ManagementPort);
    return reply;
}

LinkFailure WatchedLink::serialWrite(std::span<const std::uint8_t> bytes) {
    const LinkFailure failure = inner_->serialWrite(bytes);
    if (!isEthernet())
        watched(failure, Where::SerialLine);
    return failure;
}

LinkReply WatchedLink::serialRead(std::size_t n) {
    LinkReply reply = inner_->serialRead(n);
    if (!isEthernet())
        watched(reply.failure, Where::SerialLine);
    return reply;
}

std::string WatchedLink::failureContext() const {
    if (!failure_)
        return {};
    switch (failure_->where) {
    case Where::SerialOpen:
        return serialOpenContext(device_);
    case Where::SerialLine:
        return "no answer from a gateway on " + device_ +
               " (is a Vela-3H-RTU connected to it, powered, and set to 19200 baud 8N1?)";
    case Where::ConfigurationPort:
    case Where::ManagementPort:
        break;
    }
    const bool management = failure_->where == Where::ManagementPort;
    // For example, with settings_.host "gw", configurationPort 502 and a Connect failure on the
    // configuration port, this gives "no connection to gw port 502 (the configuration port,
    // --gateway HOST:PORT)".
    const std::string port = portText(management ? settings_.managementPort : settings_.configurationPort);
    const std::string which =
        management ? "the management port, --mgmt-port PORT" : "the configuration port, --gateway HOST:PORT";
    const std::string where = settings_.host + " port " + port + " (" + which + ")";
    switch (failure_->kind) {
    case LinkFailure::Connect:
        return "no connection to " + where;
    case LinkFailure::Receive:
        return "no answer in time from " + where;
    // Any kind other than Connect and Receive gets this generic line.
    default:
        return "the exchange with " + where + " failed";
    }
}

} // namespace korvan::cli
