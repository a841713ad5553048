/*
 * Names each editor that the base delegate creates, and selects a line edit's text once the cell's
 * value is in it.
 */
#include "support/TextCellDelegate.h"

#include <QLineEdit>

namespace korvan::gui {

TextCellDelegate::TextCellDelegate(QString accessibleName, QString objectName, QObject* parent)
    : QStyledItemDelegate(parent), accessibleName_(std::move(accessibleName)),
      objectName_(std::move(objectName)) {}

QWidget* TextCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!objectName_.isEmpty())
        editor->setObjectName(objectName_);
    editor->setAccessibleName(accessibleName_);
    return editor;
}

void TextCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::setEditorData(editor, index);
    // The selection is made after the base class has put the text in, because setting the text
    // would drop it; other editors keep the base behaviour.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
}

} // namespace korvan::gui
