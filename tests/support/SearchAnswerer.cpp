#include "SearchAnswerer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvan::test {

std::vector<std::uint8_t> searchAnswerNaming(std::array<std::uint8_t, 4> address, std::uint8_t modelHigh,
                                             std::uint8_t modelLow) {
    // 68 zero bytes with a few fixed values. The model code goes at bytes 10 and 11, and the
    // address at bytes 36 to 39.
    std::vector<std::uint8_t> answer(68, 0);
    answer[3] = 3;
    answer[10] = modelHigh;
    answer[11] = modelLow;
    answer[25] = 1;
    answer[27] = 5;
    std::copy(address.begin(), address.end(), answer.begin() + 36);
    answer[67] = 1;
    return answer;
}

SearchAnswerer::SearchAnswerer(std::vector<std::uint8_t> answer, int lifetimeMs)
    : answer_(std::move(answer)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // Binding to port 0 lets the system choose a port, which getsockname reads back. If any step
    // fails, fd_ is -1 and no thread starts, so started() reports false.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(local.sin_port);
    thread_ = std::thread([this, lifetimeMs] { run(lifetimeMs); });
}

SearchAnswerer::~SearchAnswerer() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void SearchAnswerer::run(int lifetimeMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetimeMs);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        pollfd ready{fd_, POLLIN, 0};
        // The 50 ms poll time-out lets the loop notice stop_ or the end of its lifetime within
        // about 50 ms.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        std::uint8_t request[512];
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        // The request's bytes are never examined; any datagram gets the same answer.
        if (::recvfrom(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&sender), &length) <= 0)
            continue;
        ::sendto(fd_, answer_.data(), answer_.size(), 0, reinterpret_cast<const sockaddr*>(&sender), length);
        // The count goes up whether or not sendto succeeded.
        ++answered_;
    }
}

} // namespace korvan::test
