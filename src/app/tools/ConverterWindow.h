#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvan::gui {

// What the tool windows an engineer types bytes into share (the two converters, the memory
// display and the serial debug assistant): modeless, and neither Enter nor Escape closes them
// (an engineer typing bytes presses Enter without meaning to lose the window).
class ConverterWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Brings the window to the front, showing it if it was hidden.
    void present();

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // A push button whose accessible name is its text; never the dialog's default button.
    [[nodiscard]] QPushButton* makeButton(const QString& text);
};

// A line edit named (for screen readers) after its caption, which is its buddy; the caller
// places both.
struct CaptionedEdit {
    QLabel* caption = nullptr;
    QLineEdit* edit = nullptr;
};
[[nodiscard]] CaptionedEdit makeCaptionedEdit(const QString& caption, QWidget* parent);

} // namespace korvan::gui
