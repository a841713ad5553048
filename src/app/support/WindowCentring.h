#pragma once

#include <QObject>

class QWidget;

namespace korvan::gui {

// Puts `window` with its centre over the centre of `over`'s top-level window, kept inside
// the screen's available area.
void centreOver(QWidget* window, const QWidget* over);

// Opens every tool window of the program centred over the window it belongs to. Dialogs
// centre themselves over their parent (QDialog does); a plain window with a parent (Diagnose,
// say) would be placed by the window system instead, often in a corner far from the main
// window. It is centred again at each opening unless the program placed it itself.
class WindowCentring : public QObject {
    Q_OBJECT
public:
    explicit WindowCentring(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one WindowCentring on the application.
void installWindowCentring();

} // namespace korvan::gui
