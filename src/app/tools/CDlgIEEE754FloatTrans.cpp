/*
 * Converts between a single-precision float and the hex text of its four bytes, in both
 * directions, using the core's parse and format helpers. value_ holds the last accepted number.
 * Forward reads the float field into value_ and then writes the hex. Back also reads the float
 * field first, then converts the hex and rewrites the float field.
 */
#include "tools/CDlgIEEE754FloatTrans.h"

#include "base/Ieee754.h"
#include "tools/FloatConverter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

QLineEdit* labelledField(const QString& label, QWidget* parent, QGridLayout* grid, int column) {
    // The field's object name is its caption text, so it can be found by that label. Captions go
    // in row 0 and fields in row 1.
    const auto [caption, field] = makeCaptionedEdit(label, parent);
    field->setObjectName(label);
    grid->addWidget(caption, 0, column);
    grid->addWidget(field, 1, column);
    return field;
}

} // namespace

CDlgIEEE754FloatTrans::CDlgIEEE754FloatTrans(Prompt& prompt, QWidget* parent)
    : TwoWayConverter(QStringLiteral("IEEE754 floating point conversion"), prompt, parent) {
    auto* grid = new QGridLayout(this);
    float_ = labelledField(QStringLiteral("Single precision floating point"), this, grid, 0);
    hex_ = labelledField(QStringLiteral("4 bytes hex data"), this, grid, 2);
    // The arrow buttons span both rows in column 1, between the two stretching field columns.
    grid->addLayout(arrowColumn(false), 0, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    float_->setText(QString::fromStdString(shortFloatText(value_)));
    resize(520, sizeHint().height());
}

void CDlgIEEE754FloatTrans::readFloatField() {
    // If the text does not parse, value_ is kept and the typed text is focused and selected.
    if (const auto typed = parseFloatText(float_->text().toStdString(), prompt())) {
        value_ = *typed;
        return;
    }
    float_->setFocus();
    float_->selectAll();
}

void CDlgIEEE754FloatTrans::convertForward() {
    readFloatField();
    hex_->setText(QString::fromStdString(floatToHexText(value_)));
}

void CDlgIEEE754FloatTrans::convertBack() {
    readFloatField();
    // If the hex text does not convert, both fields stay as they were.
    if (const auto converted = hexTextToFloat(hex_->text().toStdString(), prompt())) {
        value_ = *converted;
        float_->setText(QString::fromStdString(shortFloatText(value_)));
    }
}

} // namespace korvan::gui
