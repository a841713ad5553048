#include "tools/ModbusValueModel.h"

#include <QBrush>
#include <QColor>

namespace korvan::gui {

void ModbusValueModel::setRows(std::vector<ModbusValueRow> rows, Clock::time_point at) {
    const bool sameShape = rows.size() == rows_.size();
    if (!sameShape)
        beginResetModel();
    rows_ = std::move(rows);
    at_ = at;
    now_ = at;
    if (!sameShape) {
        endResetModel();
        return;
    }
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, ColumnCount - 1));
}

void ModbusValueModel::touchAges(Clock::time_point now) {
    now_ = now;
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, Age), index(static_cast<int>(rows_.size()) - 1, Age));
}

int ModbusValueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ModbusValueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ModbusValueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const ModbusValueRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::ForegroundRole && index.column() == Quality && row.bad)
        return QBrush(QColor(170, 0, 0));
    if (role == Qt::ForegroundRole && index.column() == Warning)
        return QBrush(QColor(150, 90, 0));
    if (role == Qt::TextAlignmentRole && (index.column() == Value || index.column() == Age))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Warning && !row.warning.empty())
        return QString::fromStdString(row.warning);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Tag:
        return QString::fromStdString(row.tag);
    case Registers:
        return QString::fromStdString(row.registers);
    case Type:
        return QString::fromStdString(row.type);
    case Value:
        return QString::fromStdString(row.value);
    case Unit:
        return QString::fromStdString(row.unit);
    case Age: {
        if (!row.age)
            return QStringLiteral("-");
        const auto age = *row.age + std::chrono::duration_cast<std::chrono::milliseconds>(now_ - at_);
        return age < std::chrono::seconds(10) ? QStringLiteral("%1 ms").arg(age.count())
                                              : QStringLiteral("%1 s").arg(age.count() / 1000);
    }
    case Quality:
        return QString::fromStdString(row.quality);
    case Warning:
        return QString::fromStdString(row.warning);
    default:
        return {};
    }
}

QVariant ModbusValueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[ColumnCount] = {"Tag",  "Registers", "Type",    "Value",
                                                    "Unit", "Age",       "Quality", "Warning"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

} // namespace korvan::gui
