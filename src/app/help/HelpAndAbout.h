#pragma once

#include <QString>

class QWidget;

namespace korvan {
class Prompt;
}

namespace korvan::gui {

class HelpWindow;

// Help / Content: the help page beside the program in the program's own help window, one
// per main window, brought to the front when it is open already. A missing page gets a
// message naming the file, and no window opens; the answer is then null.
// The help page beside the program, "Korvan.html".
[[nodiscard]] QString helpContentPath();
// With `section`, the page opens at the section with that anchor.
HelpWindow* openHelpContent(QWidget* parent, Prompt& prompt, const QString& path = helpContentPath(),
                            const QString& section = QString());

// Help / About: the about box with the maker's picture.
void showAboutBox(QWidget* parent);

} // namespace korvan::gui
