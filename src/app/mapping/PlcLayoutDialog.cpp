/*
 * Builds a dialog that explains PLC Layout for the given scope and asks, with two radio buttons,
 * for the word order of 4-byte values, plus OK and Cancel. ABCD starts checked; sharing one
 * parent, the buttons are auto-exclusive. The caller reads order() after exec.
 */
#include "mapping/PlcLayoutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvan::gui {

PlcLayoutDialog::PlcLayoutDialog(const QString& scope, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("PLC Layout"));
    setObjectName(QStringLiteral("PlcLayoutDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral("Lays out %1 so that every value lands on whole Modbus registers: Basic commands "
                       "whose values would straddle registers become Advanced, one segment per value, "
                       "the 4-byte values first, then unit codes and status bytes. Then Auto Mapping "
                       "(register aligned) runs. Edit / Undo takes it back.")
            .arg(scope),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* floats = new QLabel(QStringLiteral("4-byte values (floats) in the registers:"), this);
    layout->addWidget(floats);
    abcd_ = new QRadioButton(QStringLiteral("ABCD: high word first, no swap"), this);
    abcd_->setAccessibleName(QStringLiteral("ABCD"));
    abcd_->setChecked(true);
    cdab_ = new QRadioButton(QStringLiteral("CDAB: word-swapped"), this);
    cdab_->setAccessibleName(QStringLiteral("CDAB"));
    layout->addWidget(abcd_);
    layout->addWidget(cdab_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // About sixty average characters wide, so the wrapped explanation stays readable.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
}

FloatWordOrder PlcLayoutDialog::order() const {
    // Anything but a checked CDAB reads as ABCD.
    return cdab_->isChecked() ? FloatWordOrder::Cdab : FloatWordOrder::Abcd;
}

} // namespace korvan::gui
