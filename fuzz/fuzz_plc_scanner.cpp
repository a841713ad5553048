// The Modbus View's scanner and Modbus master against a hostile slave of the target's own on
// 127.0.0.1, which answers each request as the input says. Byte 0 the number of used
// registers (0-255), a word for the first one and a byte per register for the gap before the
// next (0-3); a word for the first register and a byte for the count of one direct read; then
// one answer per request: a flags byte (bit 0 the request's transaction number copied in,
// bit 1 the connection closed afterwards, bit 2 a well-formed answer carrying the slice's
// bytes as register data, else the slice is the whole answer) and a slice. An input that has
// run out closes the connection. Besides the sanitizers' findings it fails when a read is
// taken from an answer that is not the well-formed answer to it, when a read taken does not
// give the registers the answer carried, and when a scan counts more requests or failures
// than its plan has spans, or shows a value as read after a scan that failed for it.
#include "mapping/RegisterMap.h"
#include "os/ModbusClient.h"
#include "plc/PlcScanner.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvan::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The hostile slave: one listening socket on 127.0.0.1 for the whole run; each input is
// served by a thread of its own while the master talks to it.
class HostileSlave {
public:
    HostileSlave() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        expect(listener_ >= 0 &&
                   ::bind(listener_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                   ::listen(listener_, 8) == 0 &&
                   ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length) == 0,
               "the hostile slave can listen on 127.0.0.1");
        port_ = ntohs(local.sin_port);
    }
    ~HostileSlave() { ::close(listener_); }
    HostileSlave(const HostileSlave&) = delete;
    HostileSlave& operator=(const HostileSlave&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }

    // Serves connections until `stop`, answering each request with the input's next answer.
    void serve(FuzzInput& input, const std::atomic<bool>& stop) {
        int connection = -1;
        while (!stop) {
            if (connection < 0) {
                pollfd ready{listener_, POLLIN, 0};
                if (::poll(&ready, 1, 5) == 1)
                    connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            pollfd ready{connection, POLLIN, 0};
            if (::poll(&ready, 1, 5) != 1)
                continue;
            std::uint8_t request[300];
            const ssize_t got = ::recv(connection, request, sizeof request, 0);
            if (got <= 0 || input.empty()) {
                ::close(connection);
                connection = -1;
                continue;
            }
            const Bytes asked(request, request + got);
            const std::uint8_t flags = input.byte();
            const auto slice = input.slice().bytes;
            Bytes answer = (flags & 4) != 0 ? wellFormed(asked, slice) : Bytes(slice.begin(), slice.end());
            if ((flags & 1) != 0 && answer.size() >= 2 && asked.size() >= 2)
                std::copy_n(asked.begin(), 2, answer.begin());
            {
                const std::lock_guard lock(mutex_);
                exchanges_.push_back({asked, answer});
            }
            (void)::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            if ((flags & 2) != 0) {
                ::close(connection);
                connection = -1;
            }
        }
        if (connection >= 0)
            ::close(connection);
    }

    struct Exchange {
        Bytes request;
        Bytes answer;
    };
    [[nodiscard]] std::vector<Exchange> takeExchanges() {
        const std::lock_guard lock(mutex_);
        return std::exchange(exchanges_, {});
    }

private:
    // The answer a slave gives to a read: the request's header and function, the byte count
    // the request asks for and the slice's bytes as the registers (zeros where it runs out).
    static Bytes wellFormed(const Bytes& request, std::span<const std::uint8_t> data) {
        if (request.size() < 12)
            return Bytes(data.begin(), data.end());
        const int count = request[10] << 8 | request[11];
        Bytes answer(request.begin(), request.begin() + 8);
        answer.push_back(static_cast<std::uint8_t>(2 * count));
        for (int i = 0; i < 2 * count; ++i)
            answer.push_back(static_cast<std::size_t>(i) < data.size() ? data[static_cast<std::size_t>(i)]
                                                                       : 0);
        const auto length = static_cast<std::uint16_t>(answer.size() - 6);
        answer[4] = static_cast<std::uint8_t>(length >> 8);
        answer[5] = static_cast<std::uint8_t>(length);
        return answer;
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::vector<Exchange> exchanges_;
};

HostileSlave& slave() {
    static HostileSlave instance;
    return instance;
}

RegisterMap mapFrom(FuzzInput& input) {
    RegisterMap map;
    const int used = input.byte();
    int number = input.word() % RegisterCount;
    for (int i = 0; i < used && number < RegisterCount; ++i) {
        RegisterMapRow row;
        row.number = number;
        row.highAddress = 2 * number;
        map.registers.push_back(row);
        RegisterMapValue value;
        value.address = 2 * number;
        value.length = 2;
        value.firstRegister = number;
        value.registerCount = 1;
        value.dataType = "bytes";
        value.byteOrder = "AB";
        map.values.push_back(value);
        number += 1 + input.byte() % 4;
    }
    return map;
}

// Whether `answer` starts with the well-formed answer to the read `request` asked (what
// follows it belongs to the next read).
bool answers(const Bytes& request, const Bytes& answer, int count) {
    return request.size() == 12 && answer.size() >= 9 + 2 * static_cast<std::size_t>(count) &&
           std::equal(answer.begin(), answer.begin() + 4, request.begin()) &&
           (answer[4] << 8 | answer[5]) == 3 + 2 * count && answer[7] == request[7] && answer[8] == 2 * count;
}

void scanAgainstSlave(FuzzInput& input) {
    RegisterMap map = mapFrom(input);
    const int first = input.word() % RegisterCount;
    const int count = 1 + input.byte() % os::MaxReadRegisters;

    os::ModbusTcpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = slave().port();
    settings.timeoutMs = 5; // an answer on loopback is there at once; a missing one costs little
    os::ModbusClient client(settings);
    std::atomic<bool> stop{false};
    std::thread server([&] { slave().serve(input, stop); });

    std::vector<std::uint16_t> values;
    const os::ModbusResult direct = client.readHoldingRegisters(first, count, values);
    const auto exchanges = slave().takeExchanges();
    if (direct.ok()) {
        expect(values.size() == static_cast<std::size_t>(count), "a read gives the registers asked for");
        expect(!exchanges.empty(), "a read taken was answered");
        const HostileSlave::Exchange& last = exchanges.back();
        expect(answers(last.request, last.answer, count), "a read is taken only from its well-formed answer");
        for (std::size_t i = 0; i < values.size(); ++i)
            expect(values[i] == (last.answer[9 + 2 * i] << 8 | last.answer[10 + 2 * i]),
                   "a read gives the registers the answer carried");
    } else {
        expect(values.empty(), "a failed read gives no registers");
        expect(!direct.text.empty(), "a failed read says why");
    }

    PlcScanner scanner(std::move(map));
    for (int scan = 0; scan < 3; ++scan) {
        const PlcScanOutcome outcome = scanner.scan(client);
        const auto spans = static_cast<int>(scanner.plan().size());
        expect(outcome.requests <= spans && outcome.failed <= spans, "a scan counts within its plan");
        expect(outcome.last.ok() == (outcome.failed == 0), "a scan's failure is its first failed span's");
        for (std::size_t i = 0; i < scanner.map().values.size(); ++i) {
            const PlcReading reading = scanner.reading(i, nullptr);
            if (outcome.failed == 0)
                expect(reading.quality == PlcQuality::Read, "after a clean scan every value is read");
        }
    }
    client.close();
    stop = true;
    server.join();
    (void)slave().takeExchanges();
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::fuzz::FuzzInput input(data, size);
    korvan::fuzz::scanAgainstSlave(input);
    return 0;
}
