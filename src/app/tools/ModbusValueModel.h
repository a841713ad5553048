#pragma once

#include <QAbstractTableModel>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvan::gui {

// One row of the Modbus View as the last scan left it.
struct ModbusValueRow {
    std::string tag;
    std::string registers;
    std::string type;
    std::string value;
    std::string unit;
    std::string quality;
    std::string warning;
    bool send = false; // send data: the PLC writes it, and so can the engineer
    bool bad = false;  // not read at the last attempt
    // The age when the scan ended; shown grown by the time since.
    std::optional<std::chrono::milliseconds> age;
};

// The tag list's values for the table: the rows are replaced after each scan and the ages
// grow between scans, without a rebuild of the view.
class ModbusValueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tag, Registers, Type, Value, Unit, Age, Quality, Warning, ColumnCount };
    using Clock = std::chrono::steady_clock;

    explicit ModbusValueModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // New rows of the same map: only the cells change.
    void setRows(std::vector<ModbusValueRow> rows, Clock::time_point at);
    // The ages as of `now`.
    void touchAges(Clock::time_point now);

    [[nodiscard]] const ModbusValueRow& row(int index) const {
        return rows_.at(static_cast<std::size_t>(index));
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ModbusValueRow> rows_;
    Clock::time_point at_{};
    Clock::time_point now_{};
};

} // namespace korvan::gui
