#pragma once

#include "tools/TwoWayConverter.h"

class QLineEdit;

namespace korvan::gui {

// The "IEEE754 floating point conversion" window: a single-precision float to its four
// bytes ("=>") and back ("<="); the rules and messages are the core's.
class CDlgIEEE754FloatTrans : public TwoWayConverter {
    Q_OBJECT
public:
    explicit CDlgIEEE754FloatTrans(Prompt& prompt, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* floatField() const { return float_; }
    [[nodiscard]] QLineEdit* hexField() const { return hex_; }
    [[nodiscard]] QPushButton* toBytesButton() const { return forwardButton(); }
    [[nodiscard]] QPushButton* toFloatButton() const { return backButton(); }
    // The float the window holds: the last number accepted or converted.
    [[nodiscard]] float value() const { return value_; }

protected:
    // The float to its four bytes.
    void convertForward() override;
    // The four bytes to their float.
    void convertBack() override;

private:
    // Reads the float field; a text that is not a number is refused with its message, and
    // the previous value stays (the typed text stays too, for the engineer to mend).
    void readFloatField();

    QLineEdit* float_ = nullptr;
    QLineEdit* hex_ = nullptr;
    float value_ = 0;
};

} // namespace korvan::gui
