// The Modbus client and the scanner against vela-sim on loopback, as a PLC reads the gateway.
#include "base/Ieee754.h"
#include "mapping/RegisterMap.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "os/ModbusClient.h"
#include "plc/PlcScanner.h"
#include "support/SimulatorRun.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace korvan {
namespace {

using namespace command_item;

// The slave tests pass 200 ms so that a frame waiting for bytes that never arrive fails quickly.
// The simulator tests keep the 1000 ms default.
os::ModbusClient clientOf(std::uint16_t port, int timeoutMs = 1000) {
    os::ModbusTcpSettings settings;
    settings.port = port;
    settings.timeoutMs = timeoutMs;
    return os::ModbusClient(settings);
}

// The lifetime bounds how long the simulator runs if a test never halts it.
sim::SimOptions tcpGateway() {
    sim::SimOptions options;
    options.model = GatewayModel::Vela3hTcp;
    options.lifetimeMs = 30000;
    return options;
}

// A slave on 127.0.0.1 that answers one request with the given bytes, its transaction
// number copied in, and then waits (at most two seconds) for the master to close.
class OneAnswerSlave {
public:
    // The address is zero-initialised, so port 0 lets the kernel choose a free port, which
    // getsockname reads back.
    explicit OneAnswerSlave(std::vector<std::uint8_t> answer) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
        EXPECT_EQ(::listen(listener_, 1), 0);
        EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length), 0);
        port = ntohs(local.sin_port);
        // The thread serves a single connection. The lambda is mutable so that the moved-in answer
        // can have its first two bytes overwritten.
        thread_ = std::thread([this, answer = std::move(answer)]() mutable {
            pollfd ready{listener_, POLLIN, 0};
            // Every wait is capped at two seconds, so the destructor's join returns even if the
            // client never connects.
            if (::poll(&ready, 1, 2000) != 1)
                return;
            const int connection = ::accept(listener_, nullptr, nullptr);
            std::uint8_t request[260];
            ready = {connection, POLLIN, 0};
            // At least two bytes are needed before the request's transaction number can be copied.
            if (::poll(&ready, 1, 2000) == 1 && ::recv(connection, request, sizeof request, 0) >= 2) {
                // Copying the transaction number into the answer lets the client accept the answer
                // as the reply to its own request.
                std::copy_n(request, 2, answer.begin());
                (void)::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            ready = {connection, POLLIN, 0};
            // Reading on until the peer closes or falls quiet keeps the connection open until the
            // client has judged the answer.
            while (::poll(&ready, 1, 2000) == 1 && ::recv(connection, request, sizeof request, 0) > 0) {
            }
            ::close(connection);
        });
    }
    // The thread uses listener_, so it is joined before the socket is closed.
    ~OneAnswerSlave() {
        thread_.join();
        ::close(listener_);
    }
    // Copying is deleted because the thread holds this.
    OneAnswerSlave(const OneAnswerSlave&) = delete;
    OneAnswerSlave& operator=(const OneAnswerSlave&) = delete;

    std::uint16_t port = 0;

private:
    int listener_ = -1;
    std::thread thread_;
};

// An answer whose header gives another length than its registers is a broken frame: its
// registers are not taken, and the connection is dropped with what follows in the stream.
TEST(ModbusClient, RefusesAnAnswerWhoseHeaderLengthDisagrees) {
    // The MBAP length counts the unit id, the function, the byte count and the two register bytes:
    // 1 + 1 + 1 + 2 = 5. That is the one case that agrees. 50 waits for bytes never sent, and 4
    // cuts into the registers. The trailing 0xEE bytes are what follows in the stream.
    const struct {
        std::uint8_t length;
        bool taken;
    } cases[] = {{5, true}, {50, false}, {4, false}};
    for (const auto& c : cases) {
        OneAnswerSlave slave({0, 0, 0, 0, 0, c.length, 1, 3, 2, 0x12, 0x34, 0xEE, 0xEE});
        auto client = clientOf(slave.port, 200);
        std::vector<std::uint16_t> words;
        const os::ModbusResult read = client.readHoldingRegisters(7, 1, words);
        EXPECT_EQ(read.ok(), c.taken) << int{c.length} << ": " << read.text;
        // A refused answer leaves no registers in words.
        EXPECT_EQ(words, c.taken ? std::vector<std::uint16_t>{0x1234} : std::vector<std::uint16_t>{});
        if (!c.taken) {
            EXPECT_EQ(read.status, os::ModbusStatus::LinkFailed);
        }
        // Closing before the slave is destroyed ends its drain loop, so the join does not wait out
        // the two seconds.
        client.close();
    }
}

TEST(ModbusClient, ReadsWritesAndTellsExceptionsApart) {
    test::SimulatorRun run(tcpGateway());
    auto client = clientOf(run.settings().configurationPort);
    std::vector<std::uint16_t> words;
    // 125 registers is the most a single read request may carry.
    ASSERT_TRUE(client.readHoldingRegisters(0, 125, words).ok());
    EXPECT_EQ(words.size(), 125u);
    const std::uint16_t written[] = {0x41BC, 0x0000, 0x1234};
    // The three words read back as input registers at the same address 1500, which shows that the
    // write reached the memory that is read.
    ASSERT_TRUE(client.writeRegisters(1500, written).ok());
    ASSERT_TRUE(client.readInputRegisters(1500, 3, words).ok());
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x41BC, 0x0000, 0x1234}));

    const struct {
        const char* what;
        std::function<os::ModbusResult()> request;
    } refused[] = {
        {"a read past register 2499", [&] { return client.readHoldingRegisters(2499, 2, words); }},
        {"a write to receive data", [&] { return client.writeRegisters(10, written); }},
    };
    for (const auto& c : refused) {
        const os::ModbusResult result = c.request();
        EXPECT_EQ(result.status, os::ModbusStatus::Exception) << c.what << ": " << result.text;
        EXPECT_GT(result.exceptionCode, 0) << c.what;
    }
    // An exception leaves the connection usable.
    EXPECT_TRUE(client.readHoldingRegisters(0, 1, words).ok());
    // 126 registers fails in the client with LinkFailed rather than as an exception from the
    // simulator.
    EXPECT_EQ(client.readHoldingRegisters(0, 126, words).status, os::ModbusStatus::LinkFailed)
        << "more than a request may carry is not sent";
}

class PlcScannerTest : public ::testing::Test {
protected:
    // The fixture builds a single node on channel 0 that carries commands 3 and 34.
    PlcScannerTest() {
        product.build(GatewayModel::Vela3hTcp);
        COrlaNode* node = product.channel(0)->addNode();
        // Command 3 in Basic: its 24 data bytes from memory 0; command 34 sends its damping
        // value, a float, from the odd memory address 3001.
        addCommand(*node, 3, 3000, 0, 0, 24);
        addCommand(*node, 34, 3001, 4, 100, 4);
    }

    // The arguments are the HART command number, the send start and length, then the receive start
    // and length. Memory addresses and lengths count bytes.
    void addCommand(COrlaNode& node, int number, int sendStart, int sendLength, int receiveStart,
                    int receiveLength) {
        COrlaCommand* command = node.addHartCommand(product.registries(), static_cast<unsigned>(number));
        command->setItemInt(SendMemoryStart, sendStart);
        command->setItemInt(SendLengthBytes, sendLength);
        command->setItemInt(ReceiveMemoryStart, receiveStart);
        command->setItemInt(ReceiveLengthBytes, receiveLength);
    }

    // A linear search on memory area and byte address. On a miss it reports a failure and returns
    // 0, so the test goes on.
    std::size_t indexOf(const PlcScanner& scanner, RegisterMapValue::Memory memory, int address) {
        for (std::size_t i = 0; i < scanner.map().values.size(); ++i)
            if (scanner.map().values[i].memory == memory && scanner.map().values[i].address == address)
                return i;
        ADD_FAILURE() << "no value at " << address;
        return 0;
    }

    CProductTarn product;
};

TEST_F(PlcScannerTest, ReadsThePlanAndDecodesAWrittenSendValueWithItsAgeAndQuality) {
    test::SimulatorRun run(tcpGateway());
    auto client = clientOf(run.settings().configurationPort);
    PlcScanner scanner(buildRegisterMap(product));
    const std::size_t damping = indexOf(scanner, RegisterMapValue::Memory::Send, 3001);
    // Before any scan every value reads NotRead and has no age.
    EXPECT_EQ(scanner.reading(damping, nullptr).quality, PlcQuality::NotRead);
    EXPECT_EQ(scanner.quality(damping).quality, PlcQuality::NotRead);
    EXPECT_FALSE(scanner.reading(damping, nullptr).age);

    // The byte before the value shares its first register: it must survive the write.
    const std::uint16_t neighbour[] = {0xAB00};
    // Register 1500 holds bytes 3000 and 3001, so 0xAB00 puts 0xAB at 3000. The value starts at
    // 3001, the register's low byte, and writing it must keep that high byte.
    ASSERT_TRUE(client.writeRegisters(1500, neighbour).ok());
    std::string problem;
    const RegisterMapValue& value = scanner.map().values[damping];
    const auto bytes = encodePlcEntry(value, PlcEntry::Float, "23.5", problem);
    ASSERT_TRUE(bytes) << problem;
    ASSERT_TRUE(writePlcValue(client, value, *bytes).ok());

    // The scan is stamped with this time, so the reading's age below is measured from it.
    const auto start = PlcScanner::Clock::now();
    const PlcScanOutcome outcome = scanner.scan(client, start);
    // A successful scan sends one request per plan entry.
    EXPECT_EQ(outcome.requests, static_cast<int>(scanner.plan().size()));
    EXPECT_EQ(outcome.failed, 0) << outcome.last.text;
    // Asking at start + 250 ms gives an age of exactly 250 ms.
    const PlcReading reading = scanner.reading(damping, nullptr, start + std::chrono::milliseconds(250));
    EXPECT_EQ(reading.quality, PlcQuality::Read);
    // Although the value was encoded as a float, a send value decodes as raw bytes.
    EXPECT_EQ(reading.decoded.text, "41 BC 00 00") << "request data shows as bytes";
    ASSERT_TRUE(reading.age);
    EXPECT_EQ(reading.age->count(), 250);
    // 0xAB still sits at 3000, so the write of the value kept its neighbour.
    EXPECT_EQ(scanner.memory()[3000], 0xAB);
    for (std::size_t i = 0; i < scanner.map().values.size(); ++i) {
        EXPECT_EQ(scanner.reading(i, nullptr).quality, PlcQuality::Read) << scanner.map().values[i].field;
        EXPECT_EQ(scanner.quality(i).quality, PlcQuality::Read) << scanner.map().values[i].field;
    }
}

// A silent gateway costs one time-out per scan; a closed port fails at once. The values keep
// what was read before, their age growing.
TEST_F(PlcScannerTest, ASilentOrMissingGatewayGivesTheQualityOfEveryValue) {
    // The scanner outlives the simulator, so it can show values being kept and their age growing
    // after the gateway stops.
    PlcScanner scanner(buildRegisterMap(product));
    std::uint16_t port = 0;
    {
        test::SimulatorRun run(tcpGateway());
        port = run.settings().configurationPort;
        auto client = clientOf(port, 300);
        ASSERT_EQ(scanner.scan(client).failed, 0);
        // After the halt the gateway no longer answers, so the next scan runs into the 300 ms
        // time-out.
        run.halt();
        // The scan is stamped 5 s ahead, so the age of the kept value is at least 5000 ms without
        // the test waiting.
        const auto later = PlcScanner::Clock::now() + std::chrono::seconds(5);
        const PlcScanOutcome silent = scanner.scan(client, later);
        // After the first time-out no further requests are sent, yet every plan entry counts as
        // failed.
        EXPECT_EQ(silent.requests, 1);
        EXPECT_EQ(silent.failed, static_cast<int>(scanner.plan().size()));
        EXPECT_EQ(silent.last.status, os::ModbusStatus::Timeout) << silent.last.text;
        const PlcReading reading = scanner.reading(0, nullptr, later);
        EXPECT_EQ(reading.quality, PlcQuality::Timeout);
        EXPECT_EQ(scanner.quality(0).quality, PlcQuality::Timeout);
        ASSERT_TRUE(reading.age) << "the value read before is kept";
        EXPECT_GE(reading.age->count(), 5000);
        EXPECT_EQ(qualityText(reading.quality, 0), "time-out");
    }
    // The simulator's scope has ended, so connecting to its port fails at once with LinkFailed
    // instead of timing out.
    auto client = clientOf(port, 300);
    const PlcScanOutcome missing = scanner.scan(client);
    EXPECT_EQ(missing.last.status, os::ModbusStatus::LinkFailed) << missing.last.text;
    EXPECT_EQ(scanner.reading(0, nullptr).quality, PlcQuality::LinkFailed);
    EXPECT_EQ(scanner.quality(0).quality, PlcQuality::LinkFailed);
}

} // namespace
} // namespace korvan
