/*
 * Shared behaviour of the byte-entry tool dialogs: present shows and raises the window,
 * keyPressEvent keeps Escape, Return and Enter from closing it, and the two factories build
 * buttons and captioned line edits that screen readers can name.
 */
#include "tools/ConverterWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvan::gui {

void ConverterWindow::present() {
    show();
    raise();
    activateWindow();
}

void ConverterWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the key without passing it to QDialog's handler stops Escape from reaching
        // reject() and stops Return and Enter from clicking a default button.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QPushButton* ConverterWindow::makeButton(const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

CaptionedEdit makeCaptionedEdit(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setAccessibleName(caption);
    label->setBuddy(edit);
    return {label, edit};
}

} // namespace korvan::gui
