#pragma once

#include "mapping/RegisterMap.h"
#include "os/ModbusClient.h"
#include "plc/PlcValue.h"
#include "plc/ScanPlan.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

class CProfilebus;

// How the registers of a value were got at the last attempt: read, refused with a Modbus
// exception, no answer in time, or no connection (refused, reset, or a garbled answer).
enum class PlcQuality { NotRead, Read, Exception, Timeout, LinkFailed };

// "read", "exception 2", "time-out", "link failed", "not read".
[[nodiscard]] std::string qualityText(PlcQuality quality, int exceptionCode);

// One value of the tag list as last read: never without its quality, and with its age (the
// time since its oldest register was read) once every register was read at least once.
struct PlcReading {
    DecodedPlcValue decoded;
    PlcQuality quality = PlcQuality::NotRead;
    int exceptionCode = 0;
    std::optional<std::chrono::milliseconds> age;
};

// How one scan went.
struct PlcScanOutcome {
    int requests = 0;      // requests sent
    int failed = 0;        // spans not read (refused, timed out or not tried after a link failure)
    os::ModbusResult last; // the first failure, or success
};

// Reads the map's registers as the PLC does, one request per span of the plan, and keeps the
// last bytes read of every register with when and how they were got. After a time-out or a
// link failure the rest of the scan is not tried: a silent gateway costs one time-out per scan,
// not one per span. The registers keep their last good bytes, so a value shows what was read
// and how old it is.
class PlcScanner {
public:
    using Clock = std::chrono::steady_clock;

    explicit PlcScanner(RegisterMap map);

    PlcScanOutcome scan(os::ModbusClient& client, Clock::time_point now = Clock::now());

    [[nodiscard]] PlcReading reading(std::size_t index, CodeTexts* codes,
                                     Clock::time_point now = Clock::now()) const;
    // How the value's registers were got, without decoding it (`decoded` and `age` stay empty).
    [[nodiscard]] PlcReading quality(std::size_t index) const;

    [[nodiscard]] const RegisterMap& map() const { return map_; }
    [[nodiscard]] const std::vector<RegisterSpan>& plan() const { return plan_; }
    [[nodiscard]] std::span<const std::uint8_t> memory() const { return memory_; }

private:
    struct RegisterState {
        std::optional<Clock::time_point> readAt;
        PlcQuality quality = PlcQuality::NotRead;
        int exceptionCode = 0;
    };

    void mark(const RegisterSpan& span, PlcQuality quality, int exceptionCode);
    // The worst quality of the value's registers: a value is only as good as its worst register.
    [[nodiscard]] PlcReading worstOfRegisters(const RegisterMapValue& value) const;

    RegisterMap map_;
    std::vector<RegisterSpan> plan_;
    std::vector<std::uint8_t> memory_;
    std::vector<RegisterState> registers_;
};

// Writes a send-data value with function code 16: the registers it covers are read first so
// that a byte of a neighbouring value sharing a register is written back unchanged.
[[nodiscard]] os::ModbusResult writePlcValue(os::ModbusClient& client, const RegisterMapValue& value,
                                             std::span<const std::uint8_t> memoryBytes);

// What a PLC programmer must know about value `index` before reading it: it starts on a low
// byte, or one of its registers is used twice or holds data of two commands. Empty when none.
[[nodiscard]] std::string plcValueWarning(const RegisterMap& map, std::size_t index);

// The serial line and slave address the network side's "Modbus Slave" settings give.
[[nodiscard]] os::ModbusRtuSettings rtuSettingsOf(const CProfilebus& bus, std::string device);

} // namespace korvan
