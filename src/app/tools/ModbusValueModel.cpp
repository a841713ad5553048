/*
 * Keeps two parallel vectors: entries_, set once per register map, and readings_, which is either
 * empty or holds exactly one reading per entry. setEntries resets the model and clears the
 * readings, so every row shows "not read" until setReadings delivers a vector of matching size.
 * After that, only changed cells are signalled. The Since Read text is worked out at paint time as
 * the reading's age at at_ plus now_ minus at_, so touchAges only moves now_ forward and repaints
 * that one column.
 */
#include "tools/ModbusValueModel.h"

#include <QBrush>
#include <QColor>

namespace korvan::gui {

void ModbusValueModel::setEntries(std::vector<ModbusValueEntry> entries) {
    // A reset is needed because the row count can change with the map.
    beginResetModel();
    entries_ = std::move(entries);
    readings_.clear();
    endResetModel();
}

void ModbusValueModel::setReadings(std::vector<ModbusValueReading> readings, Clock::time_point at) {
    // A vector of another size, such as one from a scan of an earlier map, is ignored, which keeps
    // the one-per-entry rule.
    if (readings.size() != entries_.size())
        return;
    // Swapping leaves the old readings in the parameter, so they are freed when this function
    // returns.
    readings_.swap(readings);
    at_ = at;
    // now_ equals at_ here, so Since Read first shows the bare age from the scan.
    now_ = at;
    if (!entries_.empty())
        Q_EMIT dataChanged(index(0, Value), index(static_cast<int>(entries_.size()) - 1, Quality));
}

void ModbusValueModel::touchAges(Clock::time_point now) {
    now_ = now;
    if (!readings_.empty())
        Q_EMIT dataChanged(index(0, SinceRead), index(static_cast<int>(readings_.size()) - 1, SinceRead));
}

std::string ModbusValueModel::unit(int index) const {
    // Out of range, or before the first reading, the unit is empty.
    return index >= 0 && static_cast<std::size_t>(index) < readings_.size()
               ? readings_[static_cast<std::size_t>(index)].unit
               : std::string();
}

int ModbusValueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int ModbusValueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ModbusValueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.size()))
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const ModbusValueEntry& entry = entries_[row];
    // Rows without a reading fall back to this: empty value and unit, "not read", bad, and no age,
    // so Since Read shows "-".
    static const ModbusValueReading notRead{{}, {}, "not read", true, std::nullopt};
    const ModbusValueReading& reading = row < readings_.size() ? readings_[row] : notRead;
    // The colour, alignment and tooltip roles are answered before the text switch, and every other
    // non-display role gets nothing.
    if (role == Qt::ForegroundRole && index.column() == Quality && reading.bad)
        return QBrush(QColor(170, 0, 0));
    if (role == Qt::ForegroundRole && index.column() == Warning)
        return QBrush(QColor(150, 90, 0));
    if (role == Qt::TextAlignmentRole && (index.column() == Value || index.column() == SinceRead || index.column() == WorstAge))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Warning && !entry.warning.empty())
        return QString::fromStdString(entry.warning);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Tag:
        return QString::fromStdString(entry.tag);
    case Registers:
        return QString::fromStdString(entry.registers);
    case Type:
        return QString::fromStdString(entry.type);
    case Value:
        return QString::fromStdString(reading.value);
    case Unit:
        return QString::fromStdString(reading.unit);
    case WorstAge:
        return QString::fromStdString(entry.worstAge.empty() ? std::string("-") : entry.worstAge);
    case SinceRead: {
        if (!reading.age)
            return QStringLiteral("-");
        // For example, an age of 1500 ms with 8000 ms passed since the scan gives 9500, shown as
        // "9500 ms". With 9000 ms passed it gives 10500, shown as "10 s" after integer division.
        const auto age = *reading.age + std::chrono::duration_cast<std::chrono::milliseconds>(now_ - at_);
        return age < std::chrono::seconds(10) ? QStringLiteral("%1 ms").arg(age.count())
                                              : QStringLiteral("%1 s").arg(age.count() / 1000);
    }
    case Quality:
        return QString::fromStdString(reading.quality);
    case Warning:
        return QString::fromStdString(entry.warning);
    default:
        return {};
    }
}

QVariant ModbusValueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        if (section == SinceRead)
            return QStringLiteral("Time since the Modbus read that brought the value");
        if (section == WorstAge)
            return QStringLiteral("The longest the gateway may hold the value without a fresh reply "
                                  "from the device: its channel's worst poll round");
        return {};
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles are indexed by Column, so their order must follow the enum.
    static const char* const titles[ColumnCount] = {"Tag",        "Registers",      "Type",    "Value", "Unit",
                                                    "Since Read", "Worst Data Age", "Quality", "Warning"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

} // namespace korvan::gui
