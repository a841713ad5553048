// The gateway search against a hostile gateway on loopback: a UDP socket of the target's own
// on 127.0.0.1 answers every search request with whatever the input says, from nothing to
// three datagrams of any length and content. Byte 0 gives the number of local addresses (1-3,
// all 127.0.0.1, so nothing leaves the computer); then steps until the input runs out (at
// most 64): opening the dialog (fixed address or search by timer), Refresh, a timer's tick, a
// click on a row, Sign In for a model, closing. After every step the gateway answers the
// requests that came in, each with a count byte (0-3) and that many slices. Besides the
// sanitizers' findings it fails when a row shows what no datagram said, when an address is
// shown twice, when a click or Sign In breaks its rule, when the timers tick past their
// bound, or when a row's source is not the one it came from.
#include "base/Prompt.h"
#include "network/CEquipment.h"
#include "network/GatewaySearch.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"
#include "support/QuietPrompt.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvan::fuzz {
namespace {

constexpr std::size_t answerMaximum = 68; // what the search reads of a datagram
constexpr int maxSteps = 64;
const std::string loopback = "127.0.0.1";

using Datagram = std::vector<std::uint8_t>;

// The hostile gateway: one socket on 127.0.0.1 for the whole run.
class HostileGateway {
public:
    HostileGateway() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        expect(fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                   ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0,
               "the hostile gateway can listen on 127.0.0.1");
        port_ = ntohs(local.sin_port);
    }
    ~HostileGateway() { ::close(fd_); }
    HostileGateway(const HostileGateway&) = delete;
    HostileGateway& operator=(const HostileGateway&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }

    // Drops whatever an earlier input left.
    void forgetWaiting() const {
        std::uint8_t buffer[512];
        while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) >= 0) {
        }
    }

    // Answers every request that has come in (on loopback a request sent is a request
    // waiting) with the next batch of the input.
    void answerWaiting(FuzzInput& input, std::vector<Datagram>& sent) const {
        sockaddr_in sender{};
        while (receiveRequest(sender, MSG_DONTWAIT))
            answer(sender, batch(input), sent);
    }

    // The fixed-address query waits up to a second for its one answer: it gets one at once,
    // from a thread of its own, while the search waits. An empty batch answers an empty
    // datagram, which the search reads and ignores.
    [[nodiscard]] std::thread answerNextRequest(std::vector<Datagram> datagrams,
                                                std::vector<Datagram>& sent) const {
        if (datagrams.empty())
            datagrams.emplace_back();
        return std::thread([this, datagrams = std::move(datagrams), &sent] {
            pollfd ready{fd_, POLLIN, 0};
            sockaddr_in sender{};
            if (::poll(&ready, 1, 2000) == 1 && receiveRequest(sender, 0))
                answer(sender, datagrams, sent);
        });
    }

    static std::vector<Datagram> batch(FuzzInput& input) {
        std::vector<Datagram> datagrams(input.byte() % 4);
        for (Datagram& datagram : datagrams) {
            const auto bytes = input.slice().bytes;
            datagram.assign(bytes.begin(), bytes.end());
        }
        return datagrams;
    }

private:
    bool receiveRequest(sockaddr_in& sender, int flags) const {
        std::uint8_t request[512];
        socklen_t length = sizeof sender;
        return ::recvfrom(fd_, request, sizeof request, flags, reinterpret_cast<sockaddr*>(&sender),
                          &length) >= 0;
    }

    void answer(const sockaddr_in& sender, const std::vector<Datagram>& datagrams,
                std::vector<Datagram>& sent) const {
        for (const Datagram& datagram : datagrams) {
            ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&sender),
                     sizeof sender);
            sent.emplace_back(datagram.begin(), datagram.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                       datagram.size(), answerMaximum)));
        }
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
};

bool sameFields(const CEquipment& a, const CEquipment& b) {
    return a.model == b.model && a.ipAddress == b.ipAddress && a.macAddress == b.macAddress &&
           a.firmwareVersion == b.firmwareVersion && a.state == b.state;
}

// Every row found came from a datagram the gateway sent, from 127.0.0.1, and says what that
// datagram says; every address is shown once.
void expectOnlyWhatWasSent(const GatewaySearch& search, const std::vector<Datagram>& sent) {
    for (const CEquipment& record : search.records()) {
        const bool said = std::any_of(sent.begin(), sent.end(), [&](const Datagram& datagram) {
            const auto decoded = decodeSearchAnswer(datagram, 1, false);
            return decoded && sameFields(*decoded, record);
        });
        expect(said, "a row says what a datagram the gateway sent says");
        expect(record.answeredFrom == loopback, "a row knows the address its answer came from");
        expect(namesAnotherAddress(record) == (record.ipAddress != loopback),
               "a row that names another address than its source is told apart");
    }
    const std::vector<CEquipment> shown = search.shownRecords();
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            expect(shown[i].ipAddress != shown[j].ipAddress, "an address is shown once");
    expect(search.progress() >= 0 && search.progress() <= 100, "the progress stays within 0-100");
}

// What the harness knows of the dialog besides the search itself.
struct Dialog {
    std::string gatewayIp = loopback;
    std::optional<std::string> selectedModel;
    int ticksGoingOn = 0; // ticks that kept their timer running since the search started
};

void start(GatewaySearch& search, Dialog& dialog, bool refresh, bool direct, const HostileGateway& gateway,
           FuzzInput& input, std::vector<Datagram>& sent) {
    dialog.selectedModel.reset();
    dialog.ticksGoingOn = 0;
    if (refresh) {
        search.refresh(direct, loopback);
        return;
    }
    if (!direct) {
        search.open(false, loopback);
        return;
    }
    std::thread answering = gateway.answerNextRequest(HostileGateway::batch(input), sent);
    search.open(true, loopback);
    answering.join();
    expect(!search.anyTimerRunning() && search.statusText() == "Search completed",
           "the fixed-address query completes at once");
    for (const CEquipment& record : search.records())
        expect(record.number == "1", "the fixed-address answer is numbered 1");
}

void clickRow(GatewaySearch& search, Dialog& dialog, int row) {
    const std::vector<CEquipment> shown = search.shownRecords();
    const std::string before = dialog.gatewayIp;
    const bool enabledBefore = search.signInEnabled();
    search.clickRow(row, dialog.gatewayIp);
    if (row >= 0 && row < static_cast<int>(shown.size())) {
        expect(dialog.gatewayIp == shown[static_cast<std::size_t>(row)].ipAddress,
               "a clicked row's address becomes the gateway address");
        expect(search.signInEnabled(), "a clicked row enables Sign In");
        dialog.selectedModel = shown[static_cast<std::size_t>(row)].model;
    } else {
        expect(dialog.gatewayIp == before && search.signInEnabled() == enabledBefore,
               "a click outside the rows changes nothing");
    }
}

void signIn(const GatewaySearch& search, const Dialog& dialog, GatewayModel model) {
    QuietPrompt prompt;
    const bool signedIn = search.signIn(model, prompt);
    const bool fits =
        dialog.selectedModel && (!isTcpModel(model) || *dialog.selectedModel == modelName(model));
    expect(signedIn == fits, "Sign In takes a selected gateway of the program's model only");
    expect(prompt.messages == (dialog.selectedModel && !fits ? 1u : 0u),
           "a gateway of another model is refused with the message");
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvan;
    using namespace korvan::fuzz;
    static HostileGateway gateway;
    gateway.forgetWaiting();
    FuzzInput input(data, size);
    const std::size_t addresses = input.byte() % 3 + 1;
    SearchSettings settings;
    settings.port = gateway.port();
    settings.broadcastAddress = loopback;
    settings.localAddresses = [addresses] { return std::vector<std::string>(addresses, loopback); };
    GatewaySearch search(settings);
    Dialog dialog;
    std::vector<Datagram> sent;
    for (int step = 0; step < maxSteps && !input.empty(); ++step) {
        const std::uint8_t action = input.byte();
        const int detail = action / 6;
        switch (action % 6) {
        case 0:
        case 1:
            start(search, dialog, action % 6 == 1, (detail & 1) != 0, gateway, input, sent);
            break;
        case 2: {
            const std::size_t timer = static_cast<std::size_t>(detail) % (search.timerCount() + 1);
            if (search.tick(timer))
                ++dialog.ticksGoingOn;
            expect(dialog.ticksGoingOn <= 5 * static_cast<int>(addresses),
                   "the timers tick at most five times per local address");
            break;
        }
        case 3:
            clickRow(search, dialog, static_cast<std::int8_t>(input.byte()));
            break;
        case 4: {
            constexpr GatewayModel models[] = {GatewayModel::Vela1hTcp, GatewayModel::Vela3hTcp,
                                               GatewayModel::Vela3hRtu};
            signIn(search, dialog, models[detail % 3]);
            break;
        }
        default:
            search.close();
            dialog.selectedModel.reset();
            break;
        }
        gateway.answerWaiting(input, sent);
        expectOnlyWhatWasSent(search, sent);
    }
    return 0;
}
