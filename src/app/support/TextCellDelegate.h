#pragma once

#include <QStyledItemDelegate>

namespace korvan::gui {

// The in-place text box of a table cell: named for screen readers (and tests), it opens with
// the cell's text selected, so that typing replaces it.
class TextCellDelegate : public QStyledItemDelegate {
public:
    // An empty `objectName` leaves the editor unnamed.
    TextCellDelegate(QString accessibleName, QString objectName, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

private:
    QString accessibleName_;
    QString objectName_;
};

} // namespace korvan::gui
