#pragma once

#include "project/ParameterGridView.h"
#include "project/ProjectTreePane.h"
#include "shell/Session.h"

#include <QHBoxLayout>
#include <QWidget>

namespace korvan::bench {

// The tree pane and the parameter grid side by side over a session, wired as the main window
// wires them, shown at a usual size.
struct ProjectViews {
    explicit ProjectViews(gui::Session& session)
        : pane(new gui::ProjectTreePane(session, &window)), grid(new gui::ParameterGridView(session, &window)) {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(pane, 1);
        layout->addWidget(grid, 2);
        QObject::connect(pane, &gui::ProjectTreePane::itemSelected, grid, &gui::ParameterGridView::showItem);
        QObject::connect(pane, &gui::ProjectTreePane::selectionCleared, grid, &gui::ParameterGridView::clear);
        window.resize(1200, 800);
        window.show();
    }

    QWidget window;
    gui::ProjectTreePane* pane;
    gui::ParameterGridView* grid;
};

} // namespace korvan::bench
