/*
 * Keeps a byte image of the PLC's holding registers and, for each register, when and how it was
 * last got. The constructor builds the scan plan from the map. `scan` sends one read per span of
 * the plan, stores each word high byte first at twice its register number, and marks the span's
 * quality. After a time-out or link failure, the remaining spans are only marked. `reading` and
 * `quality` reduce a value's registers to their worst quality, and decode only once every register
 * has a read time. The free functions write a send value, warn about register layouts and build
 * serial settings from the bus's slave items.
 */
#include "plc/PlcScanner.h"

#include "base/Decimal.h"
#include "model/COrlaItem.h"
#include "model/CProfilebus.h"

#include <algorithm>

namespace korvan {
namespace {

// Ranks qualities so that `worstOfRegisters` can keep the highest. Read ranks best and NotRead
// worst, so a register never read outweighs any failure. An enum value outside the switch ranks as
// NotRead.
int severity(PlcQuality quality) {
    switch (quality) {
    case PlcQuality::Read:
        return 0;
    case PlcQuality::Exception:
        return 1;
    case PlcQuality::Timeout:
        return 2;
    case PlcQuality::LinkFailed:
        return 3;
    case PlcQuality::NotRead:
        return 4;
    }
    return 4;
}

} // namespace

// The exception code is shown only when positive: (Exception, 2) gives "exception 2" and
// (Exception, 0) gives "exception".
std::string qualityText(PlcQuality quality, int exceptionCode) {
    switch (quality) {
    case PlcQuality::NotRead:
        return "not read";
    case PlcQuality::Read:
        return "read";
    case PlcQuality::Exception:
        return exceptionCode > 0 ? "exception " + std::to_string(exceptionCode) : "exception";
    case PlcQuality::Timeout:
        return "time-out";
    case PlcQuality::LinkFailed:
        return "link failed";
    }
    return "";
}

// `plan_` is built from `map_` after the move; this works because `map_` is declared first and so
// is initialised first. The image starts as PlcMemorySize zero bytes, and there is one state per
// register.
PlcScanner::PlcScanner(RegisterMap map)
    : map_(std::move(map)), plan_(planScan(map_)), memory_(PlcMemorySize, 0),
      registers_(static_cast<std::size_t>(RegisterCount)) {}

// Leaves `readAt` and the image untouched, so a failed span keeps the bytes and time of its last
// good read. The span must lie within 0..RegisterCount-1, since `registers_` is indexed unchecked.
void PlcScanner::mark(const RegisterSpan& span, PlcQuality quality, int exceptionCode) {
    for (int r = span.first; r < span.first + span.count; ++r) {
        RegisterState& state = registers_[static_cast<std::size_t>(r)];
        state.quality = quality;
        state.exceptionCode = exceptionCode;
    }
}

PlcScanOutcome PlcScanner::scan(os::ModbusClient& client, Clock::time_point now) {
    PlcScanOutcome outcome;
    std::vector<std::uint16_t> values;
    // Set by the first time-out or link failure; each later span is marked with it and counted as
    // failed, with no request sent.
    std::optional<PlcQuality> linkDown;
    for (const RegisterSpan& span : plan_) {
        if (linkDown) {
            mark(span, *linkDown, 0);
            ++outcome.failed;
            continue;
        }
        ++outcome.requests;
        const os::ModbusResult result = client.readHoldingRegisters(span.first, span.count, values);
        if (!result.ok()) {
            ++outcome.failed;
            // Only replaced while still ok, so `last` keeps the first failure of the scan.
            if (outcome.last.ok())
                outcome.last = result;
            // An exception means the gateway answered and refused only this span, so the scan goes
            // on with the next one.
            if (result.status == os::ModbusStatus::Exception) {
                mark(span, PlcQuality::Exception, result.exceptionCode);
                continue;
            }
            // A time-out becomes Timeout; any other failure that is not an exception becomes
            // LinkFailed.
            linkDown =
                result.status == os::ModbusStatus::Timeout ? PlcQuality::Timeout : PlcQuality::LinkFailed;
            mark(span, *linkDown, 0);
            continue;
        }
        for (int i = 0; i < span.count; ++i) {
            const auto r = static_cast<std::size_t>(span.first + i);
            const std::uint16_t word = values[static_cast<std::size_t>(i)];
            // Register r fills image bytes 2r (high) and 2r+1 (low): register 10 reading 0x1234
            // puts 0x12 at byte 20 and 0x34 at byte 21.
            memory_[2 * r] = static_cast<std::uint8_t>(word >> 8);
            memory_[2 * r + 1] = static_cast<std::uint8_t>(word & 0xFF);
            registers_[r].readAt = now;
        }
        mark(span, PlcQuality::Read, 0);
    }
    return outcome;
}

// Starts at Read and takes any worse register's quality together with its exception code; a
// register number outside 0..RegisterCount-1 lowers the value to NotRead. With no registers the
// loop never runs and Read is kept.
PlcReading PlcScanner::worstOfRegisters(const RegisterMapValue& value) const {
    PlcReading reading;
    reading.quality = PlcQuality::Read;
    for (int r = value.firstRegister; r < value.firstRegister + value.registerCount; ++r) {
        if (r < 0 || r >= RegisterCount) {
            reading.quality = PlcQuality::NotRead;
            continue;
        }
        const RegisterState& state = registers_[static_cast<std::size_t>(r)];
        if (severity(state.quality) > severity(reading.quality)) {
            reading.quality = state.quality;
            reading.exceptionCode = state.exceptionCode;
        }
    }
    return reading;
}

PlcReading PlcScanner::quality(std::size_t index) const {
    const RegisterMapValue& value = map_.values.at(index);
    PlcReading reading = worstOfRegisters(value);
    // Overrides the Read that `worstOfRegisters` leaves for a value with no registers.
    if (value.registerCount <= 0)
        reading.quality = PlcQuality::NotRead;
    return reading;
}

// The quality may be Timeout or Exception while `decoded` still shows the last good bytes. The age
// runs from the oldest register: registers read at t and t+200 ms, with now at t+500 ms, give 500
// ms.
PlcReading PlcScanner::reading(std::size_t index, CodeTexts* codes, Clock::time_point now) const {
    const RegisterMapValue& value = map_.values.at(index);
    PlcReading reading = worstOfRegisters(value);
    // Decoded only when every register has been read; its age is the oldest register's.
    std::optional<Clock::time_point> oldest;
    for (int r = value.firstRegister; r < value.firstRegister + value.registerCount; ++r) {
        if (r < 0 || r >= RegisterCount)
            return reading;
        const std::optional<Clock::time_point>& readAt = registers_[static_cast<std::size_t>(r)].readAt;
        if (!readAt)
            return reading;
        if (!oldest || *readAt < *oldest)
            oldest = readAt;
    }
    // Only reached with no registers, where the loop never ran; nothing is decoded then.
    if (!oldest)
        return reading;
    reading.decoded = decodePlcValue(map_, index, memory_, codes);
    reading.age = std::chrono::duration_cast<std::chrono::milliseconds>(now - *oldest);
    return reading;
}

os::ModbusResult writePlcValue(os::ModbusClient& client, const RegisterMapValue& value,
                               std::span<const std::uint8_t> memoryBytes) {
    // Anything other than send data of its full length is refused as LinkFailed before any request
    // is sent, as is a value with more registers than one write allows.
    if (value.memory != RegisterMapValue::Memory::Send || value.length <= 0 ||
        memoryBytes.size() != static_cast<std::size_t>(value.length))
        return {os::ModbusStatus::LinkFailed, 0, "only send data can be written, with all its bytes"};
    if (value.registerCount > os::MaxWriteRegisters)
        return {os::ModbusStatus::LinkFailed, 0,
                "a value of more than " + std::to_string(os::MaxWriteRegisters) +
                    " registers cannot be written at once"};
    std::vector<std::uint16_t> registers;
    // An odd address or length leaves a byte of the first or last register to a neighbour, so the
    // registers are read and that byte is written back as read. Otherwise every byte is
    // overwritten, and zero words are enough.
    const bool sharesRegister = value.address % 2 != 0 || value.length % 2 != 0;
    if (sharesRegister) {
        if (os::ModbusResult read =
                client.readHoldingRegisters(value.firstRegister, value.registerCount, registers);
            !read.ok())
            return read;
    } else {
        registers.assign(static_cast<std::size_t>(value.registerCount), 0);
    }
    for (int i = 0; i < value.length; ++i) {
        // Byte position from the start of the first register; even is a high byte. Address 5 with
        // first register 2 gives offset 1, the low byte of word 0, and the next byte gives offset
        // 2, the high byte of word 1.
        const int offset = value.address + i - 2 * value.firstRegister;
        std::uint16_t& word = registers[static_cast<std::size_t>(offset / 2)];
        const std::uint8_t byte = memoryBytes[static_cast<std::size_t>(i)];
        word = offset % 2 == 0 ? static_cast<std::uint16_t>((word & 0x00FF) | (byte << 8))
                               : static_cast<std::uint16_t>((word & 0xFF00) | byte);
    }
    return client.writeRegisters(value.firstRegister, registers);
}

std::string plcValueWarning(const RegisterMap& map, std::size_t index) {
    const RegisterMapValue& value = map.values.at(index);
    std::string warning;
    const auto add = [&](const std::string& text) { warning += (warning.empty() ? "" : "; ") + text; };
    if (value.length > 1 && value.address % 2 != 0)
        add("starts on a low byte: read registers " + std::to_string(value.firstRegister) + "-" +
            std::to_string(value.firstRegister + value.registerCount - 1) + " and shift its bytes");
    // `map.registers` must be sorted by number; the loop walks the rows from the value's first
    // register up to, but not including, first plus count.
    const auto first =
        std::lower_bound(map.registers.begin(), map.registers.end(), value.firstRegister,
                         [](const RegisterMapRow& row, int number) { return row.number < number; });
    for (auto row = first;
         row != map.registers.end() && row->number < value.firstRegister + value.registerCount; ++row) {
        if (row->conflict) {
            add("register " + std::to_string(row->number) + " is used twice");
            continue;
        }
        // A register with only one byte in use cannot mix commands. Otherwise the first value
        // listed on each byte decides.
        if (row->bytes[0].empty() || row->bytes[1].empty())
            continue;
        const RegisterMapValue& high = map.values[row->bytes[0].front().value];
        const RegisterMapValue& low = map.values[row->bytes[1].front().value];
        if (high.command != low.command)
            add("register " + std::to_string(row->number) + " holds data of two commands");
    }
    return warning;
}

// Items are read by position, and a missing item reads as empty text. A baud rate that is not
// positive, data bits other than 7 or 8, or a slave address outside 1..247 keep the defaults. Stop
// bits are 2 only for exactly 2, and any parity but "Odd" or "Even" is 'N'.
os::ModbusRtuSettings rtuSettingsOf(const CProfilebus& bus, std::string device) {
    const PtrList<COrlaItem>& items = bus.slaveItems();
    const auto text = [&](std::size_t position) {
        const COrlaItem* item = items.at(position);
        return item ? item->value() : std::string();
    };
    os::ModbusRtuSettings settings;
    settings.device = std::move(device);
    if (const int baud = decimalValue(text(slave_item::Baudrate)); baud > 0)
        settings.baud = baud;
    if (const int bits = decimalValue(text(slave_item::DataBits)); bits == 7 || bits == 8)
        settings.dataBits = bits;
    // libmodbus knows no mark or space parity; those lines read as no parity.
    const std::string parity = text(slave_item::Parity);
    settings.parity = parity == "Odd" ? 'O' : parity == "Even" ? 'E' : 'N';
    settings.stopBits = decimalValue(text(slave_item::StopBits)) == 2 ? 2 : 1;
    if (const int address = decimalValue(text(slave_item::SlaveAddress)); address >= 1 && address <= 247)
        settings.slaveAddress = address;
    return settings;
}

} // namespace korvan
