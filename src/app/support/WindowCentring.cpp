/*
 * centreOver computes a position over the owner's top-level window, clamped to the screen. The
 * event filter, installed once on the application, calls it when a parented plain window is shown
 * and the program has not placed that window itself.
 */
#include "support/WindowCentring.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvan::gui {

void centreOver(QWidget* window, const QWidget* over) {
    if (window == nullptr || over == nullptr)
        return;
    const QWidget* target = over->window();
    const QRect area = target->frameGeometry();
    // Example: an owner frame at (100,100) sized 800x600 has its centre at (500,400); a 400x300
    // window then gets its top-left at (300,250).
    QPoint topLeft = area.center() - QPoint(window->width() / 2, window->height() / 2);
    if (const QScreen* screen = target->screen()) {
        const QRect available = screen->availableGeometry();
        // The max keeps the upper bound at or above the lower one, so a window wider than the area
        // is put at the area's left edge instead of giving std::clamp an invalid range.
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() - window->width())));
        topLeft.setY(std::clamp(topLeft.y(), available.top(),
                                std::max(available.top(), available.bottom() - window->height())));
    }
    window->move(topLeft);
}

WindowCentring::WindowCentring(QObject* parent) : QObject(parent) {}

bool WindowCentring::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Dialogs centre themselves; menus, tooltips and pop-ups are not windows one opens.
        const bool toolWindow = widget->isWindow() && widget->parentWidget() != nullptr &&
                                qobject_cast<QDialog*>(widget) == nullptr &&
                                widget->windowType() == Qt::Window;
        // WA_Moved is set once the window has been moved, so a window the program placed keeps its
        // place.
        if (toolWindow && !widget->testAttribute(Qt::WA_Moved)) {
            centreOver(widget, widget->parentWidget());
            // As QDialog does: the next opening is centred again.
            widget->setAttribute(Qt::WA_Moved, false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void installWindowCentring() {
    static WindowCentring* centring = nullptr;
    // The static pointer makes later calls install nothing, so events are never filtered twice.
    if (centring != nullptr)
        return;
    centring = new WindowCentring(qApp);
    qApp->installEventFilter(centring);
}

} // namespace korvan::gui
