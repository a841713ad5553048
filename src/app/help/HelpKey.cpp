/*
 * Maps a widget to a section of the guide and answers F1 across the application. The topics table
 * pairs class names, without namespace, with anchors. helpTopicFor walks from the widget up
 * through its parents and takes the first class the table names. HelpKey watches every key press
 * of the application, checks that the window belongs to the main window, and opens the guide
 * through openHelpContent.
 */
#include "help/HelpKey.h"

#include "help/HelpAndAbout.h"
#include "help/HelpWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <array>
#include <utility>

namespace korvan::gui {
namespace {

// Each window and pane by its class, and the guide's section about it.
constexpr std::array<std::pair<const char*, const char*>, 27> topics{{
    {"RegisterMapPane", "registermap"},
    {"LinkTracePane", "linktrace"},
    {"ParameterGridView", "grid"},
    {"ProjectTreePane", "project"},
    {"NewsPane", "news"},
    {"ConflictDialog", "conflict"},
    {"CommandSelectionDialog", "commands"},
    {"dlgSet", "advanced"},
    {"PlcLayoutDialog", "plclayout"},
    {"CDlgupdown", "download"},
    {"VerifyResultDialog", "verify"},
    {"GatewayBackupsDialog", "backups"},
    {"ModbusViewWindow", "modbusview"},
    {"CDlgDiagnose", "diagnose"},
    {"CDlgCommandIOData", "commandio"},
    {"CDlgMemoryDisplay", "memory"},
    {"CDlgSerialDebug2", "serialdebug"},
    {"CDlgPacketASCIITranslate", "converters"},
    {"CDlgIEEE754FloatTrans", "converters"},
    {"CEthernetConfig", "ethernet"},
    {"CSearch", "ethernet"},
    {"CDlgSetSrialPort", "serial"},
    {"CDlgSelectMode", "modes"},
    {"CDlgSelectDevice", "startup"},
    {"CWizard", "startup"},
    {"AboutBox", "top"},
    {"CMainFrame", "mainwindow"},
}};

// className() includes the namespace, as in "korvan::gui::LinkTracePane", while the table holds
// only the part after the last colon; a name with no colon comes back whole.
QString unqualified(const char* className) {
    const QString name = QString::fromLatin1(className);
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace

QString helpTopicFor(const QWidget* widget) {
    // The nearest widget with a listed class wins, so a parent's section is used only when nothing
    // closer has one.
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        const QString name = unqualified(at->metaObject()->className());
        for (const auto& [className, anchor] : topics)
            if (name == QLatin1String(className))
                return QString::fromLatin1(anchor);
    }
    // A null widget, or a chain with no listed class, falls back to the main window's section.
    return QStringLiteral("mainwindow");
}

HelpKey::HelpKey(QWidget* mainWindow, Prompt& prompt)
    : QObject(mainWindow), mainWindow_(mainWindow), prompt_(prompt), path_(helpContentPath()) {
    // Installed on the application, the filter sees key presses of every widget, including dialogs
    // that are not children of the main window; eventFilter narrows them down.
    qApp->installEventFilter(this);
}

void HelpKey::showHelpFor(QWidget* widget) {
    // The help window's own F1 stays in the help window.
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget())
        if (qobject_cast<const HelpWindow*>(at) != nullptr)
            return;
    // Over a modal dialog the help window is parented to the dialog, so it can be used while the
    // dialog blocks the main window.
    QWidget* modal = QApplication::activeModalWidget();
    static_cast<void>(openHelpContent(modal != nullptr ? modal : mainWindow_, prompt_, path_,
                                      helpTopicFor(widget != nullptr ? widget : mainWindow_)));
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only plain F1 is taken; with Shift, Ctrl or another modifier the key goes on as usual.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            // Only the program's own windows: another main window (a test's) has its own key.
            auto* widget = static_cast<QWidget*>(watched);
            const QWidget* window = widget->window();
            // A window counts as the program's when it is the main window, lies inside it, or has
            // a parent widget whose window is the main window.
            const bool ours =
                window == mainWindow_ || mainWindow_->isAncestorOf(window) ||
                (window->parentWidget() != nullptr && window->parentWidget()->window() == mainWindow_);
            if (ours) {
                showHelpFor(widget);
                // Returning true consumes the key, so the focused widget does not also handle F1.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvan::gui
