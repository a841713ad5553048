/*
 * Builds each command of the main window as a QAction from a five-field text entry, and groups the
 * finished actions into the lists the menus, toolbar and tree context menu are filled from.
 * createMainActions runs the four group builders and then adds the two help actions; every action
 * gets the given parent QObject as its Qt parent. The list functions only return pointers already
 * made, so they are meaningful only on a MainActions returned by createMainActions, and one action
 * placed in several lists is the same object in each.
 */
#include "shell/MainActions.h"

#include "support/PictureView.h"

#include <QAction>
#include <QKeySequence>

namespace korvan::gui {
namespace {

// All five fields must point at real C strings: makeAction reads their first character, so ""
// means absent and a null pointer is not allowed.
struct ActionText {
    const char* text;    // as the menu shows it, with its mnemonic
    const char* key;     // empty: none
    const char* picture; // the toolbar picture's name under :/icons, empty: none
    const char* label;   // under the toolbar picture, empty: the text without its mnemonic
    const char* toolTip; // empty: as the label
};

// The object name is the menu text with every '&' removed, so "Save As(&A)" is named "Save As(A)";
// the parentheses and mnemonic letter stay in the name.
QAction* makeAction(QObject* parent, const ActionText& entry) {
    auto* action = new QAction(QString::fromUtf8(entry.text), parent);
    // The mnemonic in parentheses, "New(&N)", is part of the text the menu shows.
    QString plain = action->text();
    plain.remove(QLatin1Char('&'));
    action->setObjectName(plain);
    if (*entry.key != '\0')
        action->setShortcut(QKeySequence(QString::fromUtf8(entry.key)));
    // A picture "new" loads ":/icons/new.svg" through pictureIcon.
    if (*entry.picture != '\0')
        action->setIcon(pictureIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(entry.picture))));
    // Left unset when empty, so QAction's own default icon text, taken from the action text, is
    // what the toolbar shows.
    if (*entry.label != '\0')
        action->setIconText(QString::fromUtf8(entry.label));
    // Left unset when empty, so QAction falls back on its default tooltip.
    if (*entry.toolTip != '\0')
        action->setToolTip(QString::fromUtf8(entry.toolTip));
    return action;
}

// The project file's.
void makeFileActions(MainActions& a, QObject* parent) {
    a.newProject = makeAction(parent, {"New(&N)", "Ctrl+N", "new", "New", "New"});
    a.open = makeAction(parent, {"Open(&O)", "Ctrl+O", "open", "Open", "Open"});
    a.save = makeAction(parent, {"Save(&S)", "Ctrl+S", "save", "Save", "Save"});
    a.saveAs = makeAction(parent, {"Save As(&A)", "", "", "", ""});
    a.exit = makeAction(parent, {"Exit(&X)", "", "", "", ""});
}

// The history and the tree's commands.
void makeEditActions(MainActions& a, QObject* parent) {
    // Undo and Redo carry no mnemonic here; ProjectController::showHistoryIn later replaces their
    // text from the history, while the object names stay "Undo" and "Redo".
    a.undo = makeAction(parent, {"Undo", "Ctrl+Z", "", "", ""});
    a.redo = makeAction(parent, {"Redo", "Ctrl+Y", "", "", ""});
    // setShortcuts replaces the single Ctrl+Y that makeAction set; Ctrl+Y stays first, so it
    // remains the primary shortcut, and Ctrl+Shift+Z is added as a second one.
    a.redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});

    // Add Node, Delete Node, Add Command and Delete Command appear in the Edit menu, the toolbar
    // and the tree context menu as one object each, so enabling or disabling one changes all three
    // places.
    a.addNode = makeAction(parent, {"Add Node(&I)", "", "add-node", "Add Node", "Add Node"});
    // The toolbar shows the short label "Del Node" while the tooltip keeps the full "Delete Node".
    a.deleteNode = makeAction(parent, {"Delete Node(&S)", "", "delete-node", "Del Node", "Delete Node"});
    // Copy Node and Paste Node are listed only in treeContext, not in a menu or on the toolbar.
    a.copyNode = makeAction(parent, {"Copy Node", "", "", "", ""});
    a.pasteNode = makeAction(parent, {"Paste Node", "", "", "", ""});
    a.addCommand = makeAction(parent, {"Add Command(&A)", "", "add-command", "Add Cmd", "Add Command"});
    a.deleteCommand =
        makeAction(parent, {"Delete Command(&L)", "", "delete-command", "Del Cmd", "Delete Command"});

    a.lengthsFromCatalogue =
        makeAction(parent, {"Lengths from Catalogue", "", "", "",
                            "Set the selected commands' data lengths from their replies"});
    a.plcLayout =
        makeAction(parent, {"PLC Layout…", "", "", "", "Lay every value out on whole Modbus registers"});
}

// The gateway's: its link, the transfers, its backups and its devices.
void makeGatewayActions(MainActions& a, QObject* parent) {
    // Serial setting and Ethernet Config have no key, picture or label; they appear only in the
    // Tool menu.
    a.serialSetting = makeAction(parent, {"Serial setting(&P)", "", "", "", ""});
    a.ethernetConfig = makeAction(parent, {"Ethernet Config(&C)", "", "", "", ""});
    a.upload = makeAction(parent, {"Upload(&U)", "Ctrl+U", "upload", "Upload", "Upload Configuration"});
    a.download =
        makeAction(parent, {"Download(&D)", "Ctrl+D", "download", "Download", "Download Configuration"});
    a.verify =
        makeAction(parent, {"Verify", "", "", "", "Compare the gateway's configuration with the project"});
    a.gatewayBackups = makeAction(parent, {"Gateway Backups…", "", "", "", ""});
    a.findDevices =
        makeAction(parent, {"Find Devices…", "", "", "", "Find the HART devices on the channels"});
    // Although made with the gateway's actions, Import Instrument List is listed in the File menu,
    // not the Tool menu.
    a.importInstruments = makeAction(parent, {"Import Instrument List…", "", "", "", ""});
    a.changeGateway =
        makeAction(parent, {"Change Gateway…", "", "", "", "Choose the gateway the operations talk to"});
}

// The mapping, the work mode, the live windows, the report and the converters.
void makeToolActions(MainActions& a, QObject* parent) {
    a.autoMapping =
        makeAction(parent, {"Auto Mapping(&M)", "Ctrl+M", "automap", "AutoMap", "Calculate Mapping Address"});
    a.autoMappingAligned = makeAction(parent, {"Auto Mapping (&register aligned)", "", "", "", ""});
    a.conflictDetect = makeAction(parent, {"Conflict Detect(&T)", "Ctrl+T", "conflict", "Conflict",
                                           "Mapping Address Conflict Detection"});
    a.exportExcel = makeAction(parent, {"Export Excel(&E)", "Ctrl+E", "export", "Export", "Export Excel"});
    a.selectMode = makeAction(parent, {"Select Mode(&S)", "", "mode-switch", "Mode Switch", "Mode Switch"});
    a.showMemory =
        makeAction(parent, {"Show Memory Data(&G)", "Ctrl+G", "memory", "Memory", "Show Memory Data"});
    a.diagnose = makeAction(parent, {"Diagnose(&H)", "Ctrl+H", "diagnose", "Diagnose", "Diagnose"});
    a.serialDebug =
        makeAction(parent, {"Serial Debugging Assistant(&J)", "Ctrl+J", "debug", "Debug", "Debug"});
    a.modbusView = makeAction(parent, {"Modbus View(&V)", "", "", "", ""});
    a.commissioningReport = makeAction(parent, {"Commissioning Report…", "", "", "", ""});
    a.loopCheck = makeAction(parent, {"Loop Check(&L)", "", "", "",
                                      "Compare each value the PLC reads with what its device reports"});
    a.packedAscii = makeAction(parent, {"Packed ASCII Conversion(&I)", "Ctrl+I", "", "", ""});
    a.ieee754 = makeAction(parent, {"IEEE 754 Conversion(&F)", "Ctrl+F", "", "", ""});
}

} // namespace

// Each builder fills its own members, so the call order only decides the order in which the
// actions are created.
MainActions createMainActions(QObject* parent) {
    MainActions a;
    makeFileActions(a, parent);
    makeEditActions(a, parent);
    makeGatewayActions(a, parent);
    makeToolActions(a, parent);
    a.helpContent = makeAction(parent, {"Content(&C)", "", "", "", ""});
    a.about = makeAction(parent, {"About(&A)", "", "", "", ""});
    return a;
}

// The File menu takes two actions made by other builders, Import Instrument List and Commissioning
// Report, after Save As; Exit is not in this list.
QList<QAction*> MainActions::fileMenu() const {
    return {newProject, open, save, saveAs, importInstruments, commissioningReport};
}

QList<QAction*> MainActions::editMenu() const {
    return {addNode, deleteNode, addCommand, deleteCommand, lengthsFromCatalogue, plcLayout};
}

QList<QAction*> MainActions::toolMenu() const {
    // Twenty actions: all gateway and tool actions except Import Instrument List and Commissioning
    // Report, which are in the File menu.
    return {serialSetting,  ethernetConfig, upload,      download,    verify,
            gatewayBackups, changeGateway,  findDevices, autoMapping, autoMappingAligned,
            conflictDetect, exportExcel,    selectMode,  showMemory,  diagnose,
            serialDebug,    modbusView,     loopCheck,   packedAscii, ieee754};
}

QList<QAction*> MainActions::helpMenu() const {
    return {helpContent, about};
}

// Sixteen buttons, with Save placed before Open, unlike the File menu.
QList<QAction*> MainActions::toolBar() const {
    return {newProject,    save,     open,        addNode,     deleteNode,     addCommand,
            deleteCommand, upload,   download,    autoMapping, conflictDetect, exportExcel,
            showMemory,    diagnose, serialDebug, selectMode};
}

QList<QAction*> MainActions::treeContext() const {
    return {addNode, deleteNode, copyNode, pasteNode, addCommand, deleteCommand};
}

} // namespace korvan::gui
