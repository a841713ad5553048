#pragma once

#include "app/InstrumentNodes.h"
#include "app/ProjectHistory.h"
#include "hart/AdvancedSelectionTable.h"
#include "mapping/PlcLayout.h"
#include "model/TreeTag.h"

#include <optional>
#include <string>
#include <vector>

namespace korvan {

class COrlaCommand;
class CProductTarn;
class Prompt;
struct AppState;

// The single open project: when the product is reset, filled from the model's template,
// loaded or saved, the project file's path and the caption that shows it, and the questions
// before unsaved changes are lost. Each operation that answers true has replaced or
// reloaded the project, and the views then clear the grid, reset the tree's selection and
// rebuild the tree.
class ProjectDocument {
public:
    static constexpr const char* StartCaption = "Gateway Configuration Software Korvan";

    ProjectDocument(CProductTarn& product, AppState& state, Prompt& prompt);

    // File / New and the first project at start-up.
    bool newProject();
    // The first project's contents from the model's template beside the program; quiet on failure.
    bool loadModelTemplate();
    bool loadModelTemplate(const std::string& templatePath);
    // A failed open shows why and keeps the open project, its path and caption. Unsaved
    // changes are first offered for saving, as before a new project.
    bool openProject(const std::string& path);
    // Before something replaces the project (an open, an upload): with unsaved changes, asks
    // whether to save them. False keeps the project: Cancel, or a save that did not happen.
    bool mayReplaceProject();
    // An upload has replaced the project's contents: it has no file any more, so a save asks
    // for a name, and its history starts afresh.
    void uploadReplacedProject();
    // Auto Mapping as one step of the history; the register-aligned variant is its own step.
    bool autoMapping(bool registerAligned = false);
    // PLC Layout over the commands under the selection (all of them with none, or with the
    // network side selected) as one step of the history; the report follows as a message.
    PlcLayoutReport plcLayout(const std::optional<TreeTag>& selection, FloatWordOrder order);
    // Lengths from Catalogue over the commands under a selected command, node or channel, as
    // one step; false when nothing changed.
    bool lengthsFromCatalogue(const std::optional<TreeTag>& selection);
    // The commands under a tree item in tree order: a command itself, a node's, a channel's
    // (its current network mode); every mapped command for the network side or nothing.
    [[nodiscard]] std::vector<COrlaCommand*> commandsUnder(const std::optional<TreeTag>& selection) const;
    // Create Nodes and Import Instrument List: a node per instrument, as one step named
    // `label`. A refused change shows its reason and changes nothing; answers whether the
    // nodes were made.
    bool addInstruments(const std::vector<Instrument>& instruments, const std::string& label);
    // A failed save shows why and leaves the project dirty.
    bool saveProject(const std::string& path);
    // File / Save: the current path, or a name asked for when there is none.
    bool save();
    // Before the main window closes: false keeps the program running.
    bool mayCloseProject();

    // A project has been made, loaded from the template or opened (until then nothing that
    // depends on the mode or the gateway is offered).
    [[nodiscard]] bool hasProject() const { return hasProject_; }
    [[nodiscard]] const std::string& currentPath() const { return path_; }
    [[nodiscard]] const std::string& caption() const { return caption_; }
    // The working copy of the project's Advanced configurations, for its parameter grid and
    // Advanced Configuration dialog.
    [[nodiscard]] AdvancedSelectionTable& advancedSelection() { return advancedSelection_; }
    [[nodiscard]] ProjectHistory& history() { return history_; }

private:
    enum class SaveOutcome { Saved, Cancelled, Failed };

    // Saves for the save question: to the current path, else to a chosen name, which does not
    // become the current path.
    SaveOutcome saveForQuestion();
    bool writeTo(const std::string& path);
    void projectReplaced();

    CProductTarn& product_;
    AppState& state_;
    Prompt& prompt_;
    std::string path_;
    std::string caption_ = StartCaption;
    AdvancedSelectionTable advancedSelection_;
    ProjectHistory history_;
    bool hasProject_ = false;
};

} // namespace korvan
