#pragma once

#include "hart/AdvancedSelectionTable.h"
#include "model/ModelCapture.h"
#include "model/ObjectHolder.h"
#include "model/TreeTag.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvan {

class CProductTarn;
struct AppState;

// The project's undo and redo: every change to the product is a step that can be taken back
// and done again, named for the Edit menu ("Undo Auto Mapping"). A step keeps only what its
// edit changed. The dirty flag follows the history: back at the step last saved the project
// is clean again. New, open and an upload start a fresh history.
class ProjectHistory : private ObjectHolder {
public:
    // Steps beyond this are forgotten, the oldest first.
    static constexpr std::size_t MaxSteps = 1000;

    // An edit under way: what it may change is captured before it runs, and commit()
    // records what it did change.
    class Edit {
    public:
        Edit(CProductTarn& product, AdvancedSelectionTable& selection, std::optional<TreeTag> focus);
        ModelCapture& capture() { return capture_; }
        // The Advanced selection of a command number, which the grid's switches and the
        // Advanced Configuration change.
        void captureSelection(int commandNumber);

    private:
        friend class ProjectHistory;
        ModelCapture capture_;
        AdvancedSelectionTable& selection_;
        std::vector<std::pair<int, AdvancedSelectionTable::CommandState>> selections_;
        std::optional<TreeTag> focus_;
    };

    ProjectHistory(CProductTarn& product, AppState& state, AdvancedSelectionTable& selection);

    // Starts an edit made with `focus` selected in the tree.
    [[nodiscard]] Edit begin(std::optional<TreeTag> focus) const;
    // Records the edit as a step named `label` when it changed anything, and answers whether
    // it did; the steps that were undone are dropped. `focus` is the tree's selection after it.
    bool commit(Edit&& edit, std::string label, std::optional<TreeTag> focus);

    [[nodiscard]] bool canUndo() const { return position_ > 0; }
    [[nodiscard]] bool canRedo() const { return position_ < steps_.size(); }
    // "Undo" or "Redo" with the name of the step they would take, when there is one.
    [[nodiscard]] std::string undoText() const;
    [[nodiscard]] std::string redoText() const;
    // Take back or do again one step; false when there is none.
    bool undo();
    bool redo();
    // The tree item to show after the last undo or redo: the one the step was made on, or
    // the one selected after it; nothing when none was selected.
    [[nodiscard]] const std::optional<TreeTag>& focus() const { return focus_; }

    // A fresh history over a project that is clean as it is.
    void reset();
    // The project as it is now is the one saved.
    void markSaved();

    [[nodiscard]] std::size_t stepCount() const { return steps_.size(); }
    // What the steps keep, in bytes.
    [[nodiscard]] std::size_t memoryBytes() const;

private:
    struct Step {
        std::string label;
        ModelChange change;
        std::vector<std::pair<int, AdvancedSelectionTable::CommandState>> selections;
        std::optional<TreeTag> focusBefore;
        std::optional<TreeTag> focusAfter;
    };

    void markHeld(ReachableObjects& reachable) const override;
    void swapStates(Step& step);
    void followCleanState();

    CProductTarn& product_;
    AppState& state_;
    AdvancedSelectionTable& selection_;
    std::vector<Step> steps_;
    std::size_t position_ = 0;
    // The position of the state last saved or opened; nothing once that state cannot come back.
    std::optional<std::size_t> clean_ = 0;
    std::optional<TreeTag> focus_;
};

} // namespace korvan
