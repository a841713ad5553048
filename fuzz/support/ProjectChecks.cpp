/*
 * Helpers the fuzz targets share for project files: picking a gateway model from a byte, writing a
 * product's project text, and opening bytes or a path in a freshly started product. Opening always
 * starts the product for its model first, then loads with a prompt that asks nothing.
 * expectSameAfterReopen chains these: a save into an emptied work folder, a reopen of that file,
 * and a byte comparison of both products' project text.
 */
#include "ProjectChecks.h"

#include "Failure.h"
#include "QuietPrompt.h"
#include "WorkFolder.h"
#include "app/AppState.h"
#include "app/ProjectLoad.h"
#include "app/StartSequence.h"
#include "model/CProductTarn.h"
#include "projectfile/ProjectFile.h"
#include "projectfile/ProjectFileWriter.h"

namespace korvan::fuzz {
namespace {

constexpr std::string_view reopenCheck = "reopen-same-bytes";

} // namespace

// The byte is taken modulo the table's three entries; byte 5 gives index 2, Vela3hRtu.
GatewayModel modelFromByte(std::uint8_t byte) {
    return fuzzModels[byte % std::size(fuzzModels)];
}

std::string projectText(const CProductTarn& product) {
    return writeProjectDocument(product, "2026-01-01 00:00:00");
}

void expectSameAfterReopen(const CProductTarn& product, std::string_view what) {
    const WorkFolder& folder = WorkFolder::instance();
    // Emptying first lets the listing below show only what the save itself left.
    folder.empty();
    const std::string path = folder.file("saved.xml");
    if (const SaveResult saved = saveToFile(product, path); !saved.ok)
        fail(std::string(what) + ": the project saves", saved.message);
    if (const std::string files = folder.listing(); files != "saved.xml\n")
        failDifferent(std::string(what) + ": a save leaves the project file and nothing else", "saved.xml\n",
                      files);

    AppState state;
    CProductTarn reopened;
    QuietPrompt prompt;
    startProduct(state, reopened, product.gatewayModel());
    if (const LoadResult loaded = loadProject(reopened, state, prompt, path); !loaded.ok())
        fail(std::string(what) + ": the saved project opens again", loaded.message);
    const std::string before = projectText(product);
    const std::string after = projectText(reopened);
    // A difference fails only while knownFaultOpen answers false for this check's name.
    if (before != after && !knownFaultOpen(reopenCheck))
        failDifferent(std::string(what) + ": a saved and reopened project saves the same bytes", before,
                      after, reopenCheck);
}

bool openProjectBytes(CProductTarn& product, GatewayModel model, std::string_view file,
                      std::string_view name) {
    const std::string path = WorkFolder::instance().file(name);
    writeWholeFile(path, file);
    return openProjectPath(product, model, path);
}

bool openProjectPath(CProductTarn& product, GatewayModel model, const std::string& path) {
    AppState state;
    QuietPrompt prompt;
    startProduct(state, product, model);
    return loadProject(product, state, prompt, path).ok();
}

} // namespace korvan::fuzz
