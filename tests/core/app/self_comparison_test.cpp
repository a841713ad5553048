#include "app/AppState.h"
#include "app/ProjectLoad.h"
#include "app/StartSequence.h"
#include "link/ProductComparison.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvan {
namespace {

// The project files of the fuzz corpora: real projects and templates, and the odd files that
// showed faults before (short item lists, numbers past the range of int, first-generation files).
std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const char* corpus : {"fuzz_project_file"}) {
        const std::string folder = std::string(KORVAN_SOURCE_DIR) + "/fuzz/corpus/" + corpus;
        for (const std::string& name : os::filesInFolder(folder))
            if (name.ends_with(".xml") || name.ends_with(".ini"))
                files.push_back(os::joinPath(folder, name));
    }
    return files;
}

bool load(CProductTarn& product, GatewayModel model, const std::string& path) {
    AppState state;
    test::ScriptedPrompt prompt;
    startProduct(state, product, model);
    return loadProject(product, state, prompt, path).ok();
}

std::string differenceText(const std::vector<ProductDifference>& differences) {
    std::string text;
    for (const ProductDifference& difference : differences)
        text += differenceLine(difference) + "\n";
    return text;
}

// A file compared with itself, and with its own save, holds no difference: whatever a
// channel, command or network list lacks is carried by neither side.
TEST(SelfComparison, EveryFileTheReaderLoadsEqualsItselfAndItsSave) {
    const std::vector<std::string> files = corpusFiles();
    ASSERT_GE(files.size(), 19u);
    test::TempDir dir;
    std::size_t loaded = 0;
    for (const std::string& path : files) {
        for (const GatewayModel model :
             {GatewayModel::Vela1hTcp, GatewayModel::Vela3hTcp, GatewayModel::Vela3hRtu}) {
            SCOPED_TRACE(path + " as " + std::string(modelName(model)));
            CProductTarn first;
            if (!load(first, model, path))
                continue;
            ++loaded;
            CProductTarn second;
            ASSERT_TRUE(load(second, model, path));
            const ComparisonOptions options = fileComparisonOptions(model);
            EXPECT_EQ(differenceText(compareProducts(first, second, options)), "");
            const std::string saved = dir.file("saved.xml");
            ASSERT_TRUE(saveToFile(first, saved).ok);
            CProductTarn reopened;
            ASSERT_TRUE(load(reopened, model, saved));
            EXPECT_EQ(differenceText(compareProducts(first, reopened, options)), "");
            EXPECT_EQ(differenceText(compareProducts(reopened, first, options)), "");
        }
    }
    EXPECT_GE(loaded, files.size());
}

} // namespace
} // namespace korvan
