/*
 * Runs the start-up steps around the chosen gateway model: storing the model, building the
 * catalogue and the product, loading the model's template, and keeping the first-run wizard's flag
 * in an INI-style profile. The flag's path comes from wizardFlagFile, which prefers an existing
 * user file, else the file beside the program when it is writable and readable whole.
 */
#include "app/StartSequence.h"

#include "app/AppState.h"
#include "app/ProfileFile.h"
#include "app/ProjectLoad.h"
#include "hart/HartCommandCatalogue.h"
#include "model/CProductTarn.h"
#include "os/FileProbe.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"

namespace korvan {
namespace {

constexpr std::string_view wizardSection = "ITEMSTR";
constexpr std::string_view wizardKey = "Wizerd";
// The flag is read into a buffer of 10 characters: longer values are cut to 9.
constexpr std::size_t wizardValueLength = 9;

} // namespace

void startProduct(AppState& state, CProductTarn& product, GatewayModel model) {
    state.model = model;
    buildCatalogue();
    product.build(model);
}

std::string programFile(std::string_view name) {
    return os::joinPath(os::programDirectory(), name);
}

bool loadModelTemplate(CProductTarn& product, AppState& state, Prompt& prompt,
                       const std::string& templatePath) {
    // The pending flag clears whether or not the load succeeds; only a successful load marks the
    // project unchanged.
    state.templatePending = false;
    if (!loadProject(product, state, prompt, templatePath).ok())
        return false;
    state.projectDirty = false;
    return true;
}

bool wizardShouldShow(const std::string& configPath) {
    const std::string value = ProfileFile(configPath).value(wizardSection, wizardKey).value_or("false");
    // A missing file or key reads as false, and only a value of exactly false shows the wizard;
    // true or any other value hides it.
    return value.substr(0, wizardValueLength) == "false";
}

std::string wizardFlagFile(const std::string& programDirectory, const std::string& userDirectory) {
    constexpr std::string_view name = "config.ini";
    // An empty directory gives an empty candidate path.
    const std::string own = userDirectory.empty() ? std::string() : os::joinPath(userDirectory, name);
    if (!own.empty() && os::fileExists(own))
        return own;
    // Example: with no user file yet, the file beside the program is chosen when there is no user
    // path, or when probeWritable reports nothing and the file reads whole; otherwise the user's
    // path, possibly empty, is answered.
    const std::string beside = programDirectory.empty() ? std::string() : os::joinPath(programDirectory, name);
    // A file beside the program that cannot be read whole cannot be written either: it is kept.
    if (!beside.empty() &&
        (own.empty() || (os::probeWritable(beside).empty() && ProfileFile(beside).readWhole())))
        return beside;
    return own;
}

bool rememberWizardDismissed(const std::string& configPath) {
    ProfileFile file(configPath);
    file.setValue(wizardSection, wizardKey, "true");
    return file.save();
}

} // namespace korvan
