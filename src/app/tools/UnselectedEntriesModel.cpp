/*
 * Lists the core's unselected entries as a flat model. Row count, texts and refusal reasons all
 * come from the AdvancedConfiguration on each call, and refresh resets the views after it changes.
 */
#include "tools/UnselectedEntriesModel.h"

#include "hart/AdvancedConfiguration.h"

namespace korvan::gui {

UnselectedEntriesModel::UnselectedEntriesModel(const AdvancedConfiguration& configuration, QObject* parent)
    : QAbstractListModel(parent), configuration_(configuration) {}

int UnselectedEntriesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for children, and entries have none.
    return parent.isValid() ? 0 : static_cast<int>(configuration_.treeCount());
}

QVariant UnselectedEntriesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto item = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(configuration_.treeText(item));
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        const std::string_view reason = configuration_.treeRefusal(item);
        // No reason means no tooltip: the call falls through to an empty QVariant.
        if (!reason.empty())
            return QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
    }
    return {};
}

Qt::ItemFlags UnselectedEntriesModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // NoItemFlags leaves an entry that is not selectable disabled (greyed) and unselectable. The
    // tree menu's "Add byte" checks the same isSelectable.
    if (!configuration_.isSelectable(static_cast<std::size_t>(index.row())))
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
}

void UnselectedEntriesModel::refresh() {
    // Empty reset: the model stores nothing, so views simply reread the core.
    beginResetModel();
    endResetModel();
}

} // namespace korvan::gui
