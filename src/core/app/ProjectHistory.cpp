/*
 * Records edits to the product as undoable steps and replays them. An Edit captures the model, and
 * the Advanced selections it is told about, before a change. commit turns what differs into a Step
 * placed at position_, dropping any steps that were undone. undo and redo swap a step's stored
 * state with the live one, so one Step serves both directions; the dirty flag is then recomputed
 * from clean_. markHeld marks the focus and every object the steps still refer to as reachable.
 */
#include "app/ProjectHistory.h"

#include "app/AppState.h"
#include "model/CProductTarn.h"
#include "model/ReachableObjects.h"

namespace korvan {

ProjectHistory::Edit::Edit(CProductTarn& product, AdvancedSelectionTable& selection, std::optional<TreeTag> focus)
    : capture_(product), selection_(selection), focus_(focus) {}

void ProjectHistory::Edit::captureSelection(int commandNumber) {
    // Only the first capture of a command number is kept, so it holds the state from before the
    // edit.
    for (const auto& [number, state] : selections_)
        if (number == commandNumber)
            return;
    selections_.emplace_back(commandNumber, selection_.commandState(commandNumber));
}

ProjectHistory::ProjectHistory(CProductTarn& product, AppState& state, AdvancedSelectionTable& selection)
    : ObjectHolder(product.registries()), product_(product), state_(state), selection_(selection) {}

ProjectHistory::Edit ProjectHistory::begin(std::optional<TreeTag> focus) const {
    return Edit(product_, selection_, focus);
}

bool ProjectHistory::commit(Edit&& edit, std::string label, std::optional<TreeTag> focus) {
    Step step{std::move(label), edit.capture_.changeSince(), {}, edit.focus_, focus};
    // Selections unchanged at commit are dropped; with no model change and no selection change,
    // nothing is recorded.
    for (auto& [number, before] : edit.selections_)
        if (!(selection_.commandState(number) == before))
            step.selections.emplace_back(number, std::move(before));
    if (step.change.empty() && step.selections.empty())
        return false;
    // A new step after undos discards the redo steps beyond position_.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_), steps_.end());
    // If the saved state was among the discarded steps it can never come back, so no position is
    // clean any more.
    if (clean_ && *clean_ > position_)
        clean_.reset();
    steps_.push_back(std::move(step));
    ++position_;
    // Past MaxSteps the oldest step goes and every index shifts down by one; a clean position of 0
    // then falls off the front and becomes unreachable.
    if (steps_.size() > MaxSteps) {
        steps_.erase(steps_.begin());
        --position_;
        if (clean_)
            clean_ = *clean_ > 0 ? std::optional<std::size_t>(*clean_ - 1) : std::nullopt;
    }
    state_.projectDirty = true;
    return true;
}

std::string ProjectHistory::undoText() const {
    return canUndo() ? "Undo " + steps_[position_ - 1].label : "Undo";
}

std::string ProjectHistory::redoText() const {
    return canRedo() ? "Redo " + steps_[position_].label : "Redo";
}

void ProjectHistory::swapStates(Step& step) {
    // A swap rather than a copy: after undo the step holds the state from after the edit, so redo
    // swaps it back.
    step.change.swapStates();
    for (auto& [number, kept] : step.selections) {
        AdvancedSelectionTable::CommandState current = selection_.commandState(number);
        selection_.restoreCommand(number, kept);
        kept = std::move(current);
    }
}

bool ProjectHistory::undo() {
    if (!canUndo())
        return false;
    // Undo takes the step just below position_; redo below takes the step at position_ and then
    // advances.
    Step& step = steps_[--position_];
    swapStates(step);
    followCleanState();
    focus_ = step.focusBefore;
    return true;
}

bool ProjectHistory::redo() {
    if (!canRedo())
        return false;
    Step& step = steps_[position_++];
    swapStates(step);
    followCleanState();
    focus_ = step.focusAfter;
    return true;
}

void ProjectHistory::followCleanState() {
    // E.g. saved at position 3: undo to 2 marks the project dirty, and redo back to 3 clears the
    // flag.
    state_.projectDirty = !clean_ || *clean_ != position_;
}

void ProjectHistory::reset() {
    steps_.clear();
    position_ = 0;
    // The start of the empty history is the clean state.
    clean_ = 0;
    focus_.reset();
}

void ProjectHistory::markSaved() {
    clean_ = position_;
}

std::size_t ProjectHistory::memoryBytes() const {
    // The inline size of each Step is counted through capacity, so each change adds only its
    // memory beyond sizeof(ModelChange), plus heap-held labels and selection orders.
    std::size_t bytes = steps_.capacity() * sizeof(Step);
    for (const Step& step : steps_) {
        bytes += step.change.memoryBytes() - sizeof(ModelChange) + step.label.capacity();
        for (const auto& selection : step.selections)
            bytes += sizeof(selection) + selection.second.order.capacity() * sizeof(FieldRef);
    }
    return bytes;
}

void ProjectHistory::markHeld(ReachableObjects& reachable) const {
    if (focus_)
        reachable.mark(*focus_);
    for (const Step& step : steps_) {
        step.change.markObjects(reachable);
        if (step.focusBefore)
            reachable.mark(*step.focusBefore);
        if (step.focusAfter)
            reachable.mark(*step.focusAfter);
    }
}

} // namespace korvan
