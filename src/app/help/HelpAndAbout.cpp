/*
 * Opens the help page in a help window that is a direct child of the parent, reusing that window
 * when one exists. Also shows the about box modally.
 */
#include "help/HelpAndAbout.h"

#include "app/StartSequence.h"
#include "help/AboutBox.h"
#include "help/HelpWindow.h"

#include <QString>

namespace korvan::gui {

QString helpContentPath() {
    return QString::fromStdString(programFile("Korvan.html"));
}

HelpWindow* openHelpContent(QWidget* parent, Prompt& prompt, const QString& path, const QString& section) {
    HelpWindow* window =
        parent ? parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    const bool made = window == nullptr;
    if (made)
        window = new HelpWindow(parent);
    // Read again each time: a page put back or updated beside the program shows.
    if (!window->openPage(path, prompt, section)) {
        // Only a window made here is deleted when the page fails; a reused window stays on its
        // previous page.
        if (made)
            delete window;
        return nullptr;
    }
    // Only a new window is centred on the parent's frame; a reused one keeps the place the user
    // gave it.
    if (made && parent) {
        const QRect frame = parent->frameGeometry();
        window->move(frame.center() - window->rect().center());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void showAboutBox(QWidget* parent) {
    AboutBox box(QString::fromStdString(programFile("TrevikCompany.png")), parent);
    box.exec();
}

} // namespace korvan::gui
