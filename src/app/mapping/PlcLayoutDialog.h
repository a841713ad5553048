#pragma once

#include "mapping/PlcLayout.h"

#include <QDialog>

class QRadioButton;

namespace korvan::gui {

// Asks how PLC Layout shall place 4-byte values in their two registers: ABCD (no swap, the
// default) or CDAB (word-swapped), and says which commands it works on.
class PlcLayoutDialog : public QDialog {
    Q_OBJECT
public:
    // `scope` names the commands: "all commands" or the selected item.
    PlcLayoutDialog(const QString& scope, QWidget* parent = nullptr);

    [[nodiscard]] FloatWordOrder order() const;
    [[nodiscard]] QRadioButton* abcdButton() const { return abcd_; }
    [[nodiscard]] QRadioButton* cdabButton() const { return cdab_; }

private:
    QRadioButton* abcd_ = nullptr;
    QRadioButton* cdab_ = nullptr;
};

} // namespace korvan::gui
