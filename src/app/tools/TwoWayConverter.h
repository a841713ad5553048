#pragma once

#include "tools/ConverterWindow.h"

class QPushButton;
class QVBoxLayout;

namespace korvan {
class Prompt;
}

namespace korvan::gui {

// A converter window with two sides: "=>" turns the left side into the right, "<=" the right
// into the left. What a conversion refuses, the core says through the prompt.
class TwoWayConverter : public ConverterWindow {
    Q_OBJECT
public:
    [[nodiscard]] QPushButton* forwardButton() const { return forward_; }
    [[nodiscard]] QPushButton* backButton() const { return back_; }

protected:
    // The window titled `title` (its accessible name too).
    TwoWayConverter(const QString& title, Prompt& prompt, QWidget* parent);

    // Makes the "=>" and "<=" buttons, one above the other, wired to convertForward and
    // convertBack. Called where the buttons stand between the two sides, so that Tab reaches
    // them there; `centred` holds them in the middle of the column's height.
    [[nodiscard]] QVBoxLayout* arrowColumn(bool centred);

    virtual void convertForward() = 0;
    virtual void convertBack() = 0;

    [[nodiscard]] Prompt& prompt() const { return prompt_; }

private:
    Prompt& prompt_;
    QPushButton* forward_ = nullptr;
    QPushButton* back_ = nullptr;
};

} // namespace korvan::gui
