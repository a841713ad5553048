#pragma once

#include "tools/TwoWayConverter.h"

class QPlainTextEdit;

namespace korvan::gui {

// The "Packed ASCII Translate" window: text to HART packed ASCII bytes ("=>") and back
// ("<="); the rules and messages are the core's.
class CDlgPacketASCIITranslate : public TwoWayConverter {
    Q_OBJECT
public:
    explicit CDlgPacketASCIITranslate(Prompt& prompt, QWidget* parent = nullptr);

    [[nodiscard]] QPlainTextEdit* asciiText() const { return ascii_; }
    [[nodiscard]] QPlainTextEdit* hexText() const { return hex_; }
    [[nodiscard]] QPushButton* packButton() const { return forwardButton(); }
    [[nodiscard]] QPushButton* unpackButton() const { return backButton(); }

protected:
    // Packs the text into bytes.
    void convertForward() override;
    // Unpacks the bytes into text.
    void convertBack() override;

private:
    QPlainTextEdit* ascii_ = nullptr;
    QPlainTextEdit* hex_ = nullptr;
};

} // namespace korvan::gui
