// vela-sim's Modbus side read and written with libmodbus's own client, as a PLC would.
#include "SimProcess.h"
#include "link/TcpGatewayLink.h"
#include "support/ScriptedPrompt.h"
#include "tools/MemoryExchange.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <modbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace korvan {
namespace {

using test::SimProcess;
using Registers = std::vector<std::uint16_t>;

struct ContextFree {
    void operator()(modbus_t* context) const {
        modbus_close(context);
        modbus_free(context);
    }
};
using Context = std::unique_ptr<modbus_t, ContextFree>;

// A connected client with a bounded wait for every answer.
Context tcpClient(const SimProcess& sim) {
    Context context(modbus_new_tcp("127.0.0.1", std::stoi(sim.value("tcp"))));
    if (!context)
        return context;
    modbus_set_response_timeout(context.get(), 2, 0);
    if (modbus_connect(context.get()) != 0)
        context.reset();
    return context;
}

// The registers read, or the Modbus error number (EMBX...) of the answer.
struct Read {
    Registers registers;
    int error = 0;
};

Read readRegisters(modbus_t* context, int function, int first, int count) {
    Read read;
    read.registers.resize(static_cast<std::size_t>(std::max(count, 1)));
    const int got = function == 3 ? modbus_read_registers(context, first, count, read.registers.data())
                                  : modbus_read_input_registers(context, first, count, read.registers.data());
    if (got < 0)
        read.error = errno;
    read.registers.resize(static_cast<std::size_t>(std::max(got, 0)));
    return read;
}

// A request the client would not build: the PDU after the unit identifier, sent as it is;
// -1 with errno set when the answer is an exception.
int rawRequest(modbus_t* context, std::vector<std::uint8_t> pdu) {
    pdu.insert(pdu.begin(), static_cast<std::uint8_t>(modbus_get_slave(context)));
    if (modbus_send_raw_request(context, pdu.data(), static_cast<int>(pdu.size())) < 0)
        return -1;
    // libmodbus's confirmation read would wait out its byte time-out on an answer it did not
    // ask for; the exception comes in one segment from the simulator.
    pollfd readable{modbus_get_socket(context), POLLIN, 0};
    if (::poll(&readable, 1, 2000) != 1)
        return 0;
    std::uint8_t answer[MODBUS_TCP_MAX_ADU_LENGTH];
    const ssize_t length = ::recv(readable.fd, answer, sizeof answer, 0);
    if (length < 9 || (answer[7] & 0x80) == 0)
        return static_cast<int>(length);
    errno = MODBUS_ENOBASE + answer[8];
    return -1;
}

TEST(VelaSimModbus, RegistersAreTheDataMemoryHighByteFirst) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    // Receive memory filled through the configuration tunnel, as the memory display writes.
    LinkSettings settings;
    settings.host = "127.0.0.1";
    settings.configurationPort = static_cast<std::uint16_t>(std::stoi(sim.value("tcp")));
    TcpGatewayLink link(settings);
    test::ScriptedPrompt prompt;
    ASSERT_TRUE(writeMemory(link, 0, Bytes{0x12, 0x34, 0x56, 0x78}, prompt).ok);
    ASSERT_TRUE(writeMemory(link, 2996, Bytes{0xA1, 0xA2, 0xA3, 0xA4}, prompt).ok);

    const Context client = tcpClient(sim);
    ASSERT_TRUE(client);
    for (const int unit : {0, 1, 255}) {
        SCOPED_TRACE(unit);
        modbus_set_slave(client.get(), unit);
        for (const int function : {3, 4}) {
            EXPECT_EQ(readRegisters(client.get(), function, 0, 2).registers, (Registers{0x1234, 0x5678}));
            EXPECT_EQ(readRegisters(client.get(), function, 1498, 2).registers, (Registers{0xA1A2, 0xA3A4}));
        }
    }
    // Send registers written with function codes 16 and 6 land in send memory 3000 on.
    const std::uint16_t written[] = {0xCAFE, 0x0102, 0xBEEF};
    ASSERT_EQ(modbus_write_registers(client.get(), 1500, 3, written), 3);
    ASSERT_EQ(modbus_write_register(client.get(), 2499, 0x7F80), 1);
    EXPECT_EQ(readRegisters(client.get(), 3, 1500, 3).registers, (Registers{0xCAFE, 0x0102, 0xBEEF}));
    EXPECT_EQ(readRegisters(client.get(), 4, 2499, 1).registers, (Registers{0x7F80}));
    const MemoryOutcome send = readMemory(link, 3000, prompt);
    ASSERT_TRUE(send.block);
    EXPECT_EQ(Bytes(send.block->data.begin(), send.block->data.begin() + 6),
              (Bytes{0xCA, 0xFE, 0x01, 0x02, 0xBE, 0xEF}));
    // The tunnel still answers on the same connection's port after the Modbus requests.
    EXPECT_TRUE(readMemory(link, 0, prompt).block);
}

TEST(VelaSimModbus, RefusedRequestsGetTheirExceptions) {
    SimProcess sim({"--model", "vela-1h-tcp"});
    ASSERT_TRUE(sim.ready());
    const Context client = tcpClient(sim);
    ASSERT_TRUE(client);
    const std::uint16_t value[] = {1, 2};
    std::uint8_t coils[8];
    const struct {
        const char* what;
        int (*request)(modbus_t*, const std::uint16_t*, std::uint8_t*);
        int error;
    } cases[] = {
        {"write a receive register (6)",
         [](modbus_t* c, const std::uint16_t* v, std::uint8_t*) {
             return modbus_write_register(c, 10, v[0]);
         },
         EMBXILADD},
        {"write receive registers (16)",
         [](modbus_t* c, const std::uint16_t* v, std::uint8_t*) {
             return modbus_write_registers(c, 1499, 2, v);
         },
         EMBXILADD},
        {"read past 2499",
         [](modbus_t* c, const std::uint16_t*, std::uint8_t*) {
             std::uint16_t out[2];
             return modbus_read_registers(c, 2499, 2, out);
         },
         EMBXILADD},
        {"write past 2499",
         [](modbus_t* c, const std::uint16_t* v, std::uint8_t*) {
             return modbus_write_register(c, 2500, v[0]);
         },
         EMBXILADD},
        // The client refuses these counts itself: they go as raw requests.
        {"read 126 registers",
         [](modbus_t* c, const std::uint16_t*, std::uint8_t*) {
             return rawRequest(c, {0x04, 0x00, 0x00, 0x00, 126});
         },
         EMBXILVAL},
        {"read no register",
         [](modbus_t* c, const std::uint16_t*, std::uint8_t*) {
             return rawRequest(c, {0x03, 0x05, 0xDC, 0x00, 0x00});
         },
         EMBXILVAL},
        {"write 2 registers with 3 bytes",
         [](modbus_t* c, const std::uint16_t*, std::uint8_t*) {
             return rawRequest(c, {0x10, 0x05, 0xDC, 0x00, 0x02, 0x03, 1, 2, 3});
         },
         EMBXILVAL},
        {"read coils (1)",
         [](modbus_t* c, const std::uint16_t*, std::uint8_t* bits) {
             return modbus_read_bits(c, 0, 8, bits);
         },
         EMBXILFUN},
        {"report server id (17)",
         [](modbus_t* c, const std::uint16_t*, std::uint8_t* bits) {
             return modbus_report_slave_id(c, 8, bits);
         },
         EMBXILFUN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_EQ(c.request(client.get(), value, coils), -1);
        EXPECT_EQ(errno, c.error) << modbus_strerror(errno);
    }
    // The connection stays open after the exceptions.
    EXPECT_EQ(readRegisters(client.get(), 3, 0, 125).registers.size(), 125u);
}

} // namespace
} // namespace korvan
