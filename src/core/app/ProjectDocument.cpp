/*
 * Manages the one open project's life: starting it fresh, filling it from a template, opening and
 * saving it, and asking before unsaved changes are dropped. Operations that edit the product wrap
 * their work in a ProjectHistory edit, so each becomes one undoable step. The edit begins with a
 * tree focus and captures what may change; the work runs; the edit is then committed under a
 * label. AppState's dirty flag, the current path and the caption move together. Opening or saving
 * sets the path and caption and clears the flag, while an upload clears the path and marks the
 * project dirty.
 */
#include "app/ProjectDocument.h"

#include "app/AppState.h"
#include "app/ProjectLoad.h"
#include "app/StartSequence.h"
#include "base/Prompt.h"
#include "mapping/AutoMapping.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/MappingCollector.h"
#include "model/CHartbus.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"

namespace korvan {
namespace {

constexpr const char* saveQuestion = "Configuration has changed,Save it or not?";
constexpr const char* savedMessage = "Successfully Saved!";

// The save dialog used behind the save question; save() builds its own request with a different
// label.
FileRequest configFileRequest() {
    return {"Config File(*.xml)", "xml", ""};
}

} // namespace

ProjectDocument::ProjectDocument(CProductTarn& product, AppState& state, Prompt& prompt)
    : product_(product), state_(state), prompt_(prompt), history_(product, state, advancedSelection_) {}

// Unlike saveProject, this leaves the dirty flag, history and current path alone; its callers
// settle those themselves.
bool ProjectDocument::writeTo(const std::string& path) {
    const SaveResult result = saveToFile(product_, path);
    if (!result.ok) {
        prompt_.message(result.message);
        return false;
    }
    prompt_.message(savedMessage);
    return true;
}

// Cancelled only arises when there is no path and the dialog is dismissed, so callers can tell a
// refusal from a failed write.
ProjectDocument::SaveOutcome ProjectDocument::saveForQuestion() {
    if (!path_.empty())
        return writeTo(path_) ? SaveOutcome::Saved : SaveOutcome::Failed;
    const auto chosen = prompt_.chooseSaveFile(configFileRequest());
    if (!chosen)
        return SaveOutcome::Cancelled;
    return writeTo(*chosen) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// Yes at the question means the engineer wants the changes kept: a save that fails or whose
// dialog is cancelled keeps the project as it was, since dropping it then would lose the
// engineer's work without their consent.
bool ProjectDocument::newProject() {
    state_.mode = WorkMode::Config;
    // The count is zero only for the first project at start-up, which needs no question and no
    // rebuild. Later calls ask first, then rebuild the product for the current model.
    if (state_.newDocumentCount != 0) {
        if (!mayReplaceProject())
            return false;
        path_.clear();
        state_.projectDirty = false;
        product_.rebuild(state_.model);
    }
    // Counted after the branch, so every call from the second one on takes the
    // question-and-rebuild path.
    ++state_.newDocumentCount;
    history_.reset();
    projectReplaced();
    state_.serialDebugAllowed = true;
    return true;
}

bool ProjectDocument::loadModelTemplate() {
    // The template's file name follows the current model and is resolved beside the program by
    // programFile.
    return loadModelTemplate(programFile(templateFileName(state_.model)));
}

bool ProjectDocument::loadModelTemplate(const std::string& templatePath) {
    if (!korvan::loadModelTemplate(product_, state_, prompt_, templatePath))
        return false;
    // A freshly loaded template holds no changes of the user's, so it starts clean.
    state_.projectDirty = false;
    history_.reset();
    projectReplaced();
    return true;
}

// The tree starts over with nothing selected, which says nothing of how the gateway is
// reached until a link is chosen again. What is offered follows from the mode through the
// action table.
void ProjectDocument::projectReplaced() {
    hasProject_ = true;
    state_.linkKind = LinkKind::Serial;
}

bool ProjectDocument::mayReplaceProject() {
    if (!state_.projectDirty)
        return true;
    const Answer answer = prompt_.ask(QuestionId::SaveChanges, saveQuestion, Buttons::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    // No lets the project be replaced without saving; Yes does so only when the save succeeded.
    // The dirty flag is not cleared here; the replacing operation clears it.
    return answer != Answer::Yes || saveForQuestion() == SaveOutcome::Saved;
}

void ProjectDocument::uploadReplacedProject() {
    // Without a path, the next save() asks for a file name.
    path_.clear();
    caption_ = StartCaption;
    history_.reset();
    // The gateway's configuration is not saved anywhere yet.
    state_.projectDirty = true;
}

bool ProjectDocument::autoMapping(bool registerAligned) {
    ProjectHistory::Edit edit = history_.begin(TreeTag{TreeItemKind::NetworkBus, &product_.networkBus()});
    // Everything is captured because the mapping may touch any part of the product; the step
    // starts and ends focused on the network bus.
    edit.capture().addEverything();
    const bool ran = autoMapAddresses(
        product_, prompt_, registerAligned ? MappingLayout::RegisterAligned : MappingLayout::Packed);
    history_.commit(std::move(edit), registerAligned ? "Auto Mapping (register aligned)" : "Auto Mapping",
                    TreeTag{TreeItemKind::NetworkBus, &product_.networkBus()});
    // Answers what the mapping reported; commit records no step when the product did not change.
    return ran;
}

std::vector<COrlaCommand*> ProjectDocument::commandsUnder(const std::optional<TreeTag>& selection) const {
    std::vector<COrlaCommand*> commands;
    const auto addNode = [&commands](const COrlaNode& node) {
        for (COrlaCommand* command : node.commands())
            if (command != nullptr)
                commands.push_back(command);
    };
    // A selection whose pointer is null falls through to the last branch, like no selection, and
    // collects every mapped command.
    if (selection && selection->kind == TreeItemKind::Command && selection->command != nullptr) {
        commands.push_back(selection->command);
    } else if (selection && selection->kind == TreeItemKind::Node && selection->node != nullptr) {
        addNode(*selection->node);
    } else if (selection && selection->kind == TreeItemKind::Channel && selection->channel != nullptr) {
        for (const COrlaNode* node : selection->channel->currentNodes())
            if (node != nullptr)
                addNode(*node);
    } else {
        forEachMappedCommand(product_,
                             [&commands](const CHartbus&, const COrlaNode&, const COrlaCommand& command) {
                                 commands.push_back(const_cast<COrlaCommand*>(&command));
                             });
    }
    return commands;
}

PlcLayoutReport ProjectDocument::plcLayout(const std::optional<TreeTag>& selection, FloatWordOrder order) {
    const TreeTag fieldbus{TreeItemKind::NetworkBus, &product_.networkBus()};
    // The step starts at the selection, or at the network bus when there is none, and always ends
    // focused on the network bus.
    ProjectHistory::Edit edit = history_.begin(selection.value_or(fieldbus));
    edit.capture().addEverything();
    const PlcLayoutReport report = korvan::plcLayout(product_, commandsUnder(selection), order, prompt_);
    history_.commit(std::move(edit), "PLC Layout", fieldbus);
    // The summary is shown after the commit, whether or not a step was recorded.
    prompt_.message(plcLayoutSummary(report));
    return report;
}

bool ProjectDocument::lengthsFromCatalogue(const std::optional<TreeTag>& selection) {
    // Only command, node and channel selections apply; otherwise nothing is captured or recorded.
    if (!selection || (selection->kind != TreeItemKind::Command && selection->kind != TreeItemKind::Node &&
                       selection->kind != TreeItemKind::Channel))
        return false;
    ProjectHistory::Edit edit = history_.begin(selection);
    edit.capture().addEverything();
    bool changed = false;
    for (COrlaCommand* command : commandsUnder(selection))
        changed = applyCatalogueLengths(*command) || changed;
    history_.commit(std::move(edit), "Lengths from Catalogue", selection);
    return changed;
}

bool ProjectDocument::addInstruments(const std::vector<Instrument>& instruments, const std::string& label) {
    const TreeTag focus{TreeItemKind::NetworkBus, &product_.networkBus()};
    ProjectHistory::Edit edit = history_.begin(focus);
    edit.capture().addEverything();
    // A node already there may get its device's tag.
    for (CHartbus* channel : product_.channels())
        for (const PtrList<COrlaNode>* list : {&channel->pointToPointNodes(), &channel->multiDropNodes()})
            for (COrlaNode* node : *list)
                edit.capture().addNode(node);
    // On refusal the edit is never committed, so no step is recorded and the history leaves the
    // dirty flag as it was.
    if (const std::string problem = addInstrumentNodes(product_, instruments); !problem.empty()) {
        prompt_.message("No nodes were made: " + problem + ".");
        return false;
    }
    history_.commit(std::move(edit), label, focus);
    return true;
}

bool ProjectDocument::openProject(const std::string& path) {
    // Checked before the save question, so a path that is missing or not a regular file never asks
    // about unsaved changes.
    if (const os::PathState at = os::examinePath(path); at.kind != os::PathKind::File) {
        prompt_.message(at.kind == os::PathKind::Missing
                            ? std::string("File not exisit")
                            : "File not exisit\n\"" + path + "\": " + os::pathProblem(at) + ".");
        return false;
    }
    if (!mayReplaceProject())
        return false;
    // The path, caption and history change only after a successful load, so a failed open keeps
    // all three.
    const LoadResult result = loadProject(product_, state_, prompt_, path);
    if (!result.ok()) {
        prompt_.message(result.message);
        return false;
    }
    state_.projectDirty = false;
    path_ = path;
    caption_ = path;
    history_.reset();
    projectReplaced();
    return true;
}

bool ProjectDocument::saveProject(const std::string& path) {
    const SaveResult result = saveToFile(product_, path);
    if (!result.ok) {
        prompt_.message(result.message);
        return false;
    }
    state_.projectDirty = false;
    // From here on, undoing back to this point makes the project clean again, and moving away
    // makes it dirty.
    history_.markSaved();
    path_ = path;
    caption_ = path;
    prompt_.message(savedMessage);
    return true;
}

bool ProjectDocument::save() {
    if (!path_.empty())
        return saveProject(path_);
    const auto chosen = prompt_.chooseSaveFile({"XML File(*.xml)", "xml", ""});
    // A cancelled dialog gives false without showing any message.
    return chosen && saveProject(*chosen);
}

bool ProjectDocument::mayCloseProject() {
    if (!state_.projectDirty)
        return true;
    switch (prompt_.ask(QuestionId::SaveChanges, saveQuestion, Buttons::YesNoCancel)) {
    case Answer::Cancel:
        return false;
    case Answer::Yes:
        // A failed save, or a save dialog cancelled after Yes, keeps the program running and
        // the project dirty, so nothing is lost.
        if (saveForQuestion() != SaveOutcome::Saved)
            return false;
        // Cleared here because saveForQuestion writes through writeTo, which leaves the flag
        // alone.
        state_.projectDirty = false;
        return true;
    // No, or any other answer, lets the window close and drops the changes.
    default:
        return true;
    }
}

} // namespace korvan
