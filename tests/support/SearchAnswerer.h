#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace korvan::test {

// A search answer of a gateway of the given model code that names `address` as its own.
[[nodiscard]] std::vector<std::uint8_t> searchAnswerNaming(std::array<std::uint8_t, 4> address,
                                                           std::uint8_t modelHigh = 0xF8,
                                                           std::uint8_t modelLow = 0x0C);

// A gateway of the test's own on 127.0.0.1 that answers every search request with the bytes
// it was given, whatever they say: what vela-sim, an honest gateway, never sends. It answers
// on its own thread and stops with the test, or by itself after its lifetime.
class SearchAnswerer {
public:
    explicit SearchAnswerer(std::vector<std::uint8_t> answer, int lifetimeMs = 20000);
    ~SearchAnswerer();
    SearchAnswerer(const SearchAnswerer&) = delete;
    SearchAnswerer& operator=(const SearchAnswerer&) = delete;

    [[nodiscard]] bool started() const { return fd_ >= 0; }
    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] int answered() const { return answered_; }

private:
    void run(int lifetimeMs);

    std::vector<std::uint8_t> answer_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> answered_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace korvan::test
