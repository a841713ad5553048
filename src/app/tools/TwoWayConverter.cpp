/*
 * Gives two-sided converters their window title and the pair of arrow buttons, wired to the
 * subclass's convertForward and convertBack.
 */
#include "tools/TwoWayConverter.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace korvan::gui {

TwoWayConverter::TwoWayConverter(const QString& title, Prompt& prompt, QWidget* parent)
    : ConverterWindow(parent), prompt_(prompt) {
    setWindowTitle(title);
    setAccessibleName(title);
}

QVBoxLayout* TwoWayConverter::arrowColumn(bool centred) {
    // The buttons are made here rather than in the constructor, so their place in the tab order
    // follows where the subclass inserts the column.
    forward_ = makeButton(QStringLiteral("=>"));
    back_ = makeButton(QStringLiteral("<="));
    connect(forward_, &QPushButton::clicked, this, &TwoWayConverter::convertForward);
    connect(back_, &QPushButton::clicked, this, &TwoWayConverter::convertBack);
    // Left unparented: the caller's addLayout takes ownership.
    auto* column = new QVBoxLayout;
    if (centred)
        column->addStretch();
    column->addWidget(forward_);
    column->addWidget(back_);
    if (centred)
        column->addStretch();
    return column;
}

} // namespace korvan::gui
