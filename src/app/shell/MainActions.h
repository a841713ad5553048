#pragma once

#include "shell/ActionController.h"

#include <QList>

class QAction;
class QObject;

namespace korvan::gui {

// Every command of the main window as one QAction, shared by the menu bar, the toolbar and
// the tree's context menu: its menu text, key, toolbar picture, toolbar label (the action's
// icon text) and tooltip. Those whose enabled state the core's rules decide are the
// ControlledActions it derives from; the others are always offered.
struct MainActions : ControlledActions {
    QAction* newProject = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* saveAs = nullptr;
    QAction* exit = nullptr;

    QAction* lengthsFromCatalogue = nullptr;
    QAction* plcLayout = nullptr;

    QAction* importInstruments = nullptr;
    QAction* autoMapping = nullptr;
    QAction* autoMappingAligned = nullptr;
    QAction* conflictDetect = nullptr;
    QAction* exportExcel = nullptr;
    QAction* commissioningReport = nullptr;
    QAction* packedAscii = nullptr;
    QAction* ieee754 = nullptr;

    QAction* helpContent = nullptr;
    QAction* about = nullptr;

    [[nodiscard]] const ControlledActions& controlled() const { return *this; }
    [[nodiscard]] QList<QAction*> fileMenu() const; // before "Recent Files"
    [[nodiscard]] QList<QAction*> editMenu() const;
    [[nodiscard]] QList<QAction*> toolMenu() const;
    [[nodiscard]] QList<QAction*> helpMenu() const;
    [[nodiscard]] QList<QAction*> toolBar() const;     // the 16 buttons, left to right
    [[nodiscard]] QList<QAction*> treeContext() const; // the six tree commands
};

[[nodiscard]] MainActions createMainActions(QObject* parent);

} // namespace korvan::gui
