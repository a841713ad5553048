#pragma once

#include <QAbstractTableModel>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvan::gui {

// What a row of the Modbus View shows of the map: fixed while the view reads the same map.
struct ModbusValueEntry {
    std::string tag;
    std::string registers;
    std::string type;
    std::string warning;
    // The longest the gateway may hold the value without a fresh reply from the device: its
    // channel's worst poll round ("-" when unknown).
    std::string worstAge;
};

// What the last scan left of a row. Short texts only, so that replacing a scan's readings
// with the next one's frees next to nothing on the user-interface thread.
struct ModbusValueReading {
    std::string value;
    std::string unit;
    std::string quality;
    bool bad = false; // not read at the last attempt
    // The age when the scan ended; shown grown by the time since.
    std::optional<std::chrono::milliseconds> age;
};

// The tag list's values for the table: the entries are set once per map, the readings are
// replaced after each scan and the ages grow between scans, without a rebuild of the view.
class ModbusValueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // SinceRead is the time since the Modbus read that brought the value, not the age of the
    // device's data in the gateway, which WorstAge bounds from the poll budget.
    enum Column { Tag, Registers, Type, Value, Unit, SinceRead, WorstAge, Quality, Warning, ColumnCount };
    using Clock = std::chrono::steady_clock;

    explicit ModbusValueModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The rows of a map, not read yet.
    void setEntries(std::vector<ModbusValueEntry> entries);
    // One reading per entry, as of `at`: only the cells change.
    void setReadings(std::vector<ModbusValueReading> readings, Clock::time_point at);
    // The ages as of `now`.
    void touchAges(Clock::time_point now);

    [[nodiscard]] const ModbusValueEntry& entry(int index) const {
        return entries_.at(static_cast<std::size_t>(index));
    }
    // The unit of the last reading; empty before one.
    [[nodiscard]] std::string unit(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ModbusValueEntry> entries_;
    std::vector<ModbusValueReading> readings_; // empty, or one per entry
    Clock::time_point at_{};
    Clock::time_point now_{};
};

} // namespace korvan::gui
