// The comparison of two projects (korvanctl's diff and verify, the download's --verify, the
// Compare window) fed two fuzzed project files. Besides the sanitizers' findings it fails
// when a project compared with itself, or with its own save reopened, shows a difference:
// whatever a file's lists lack, the comparison must carry nothing in its place.
#include "link/ProductComparison.h"
#include "model/CProductTarn.h"
#include "projectfile/ProjectFile.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"
#include "support/ProjectChecks.h"
#include "support/WorkFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::fuzz {
namespace {

std::string differenceText(const std::vector<ProductDifference>& differences) {
    std::string text;
    for (const ProductDifference& difference : differences)
        text += differenceLine(difference) + "\n";
    return text;
}

void expectNoDifference(const CProductTarn& first, const CProductTarn& second,
                        const ComparisonOptions& options, std::string_view what) {
    const std::string found = differenceText(compareProducts(first, second, options));
    if (!found.empty())
        failDifferent(what, "", found);
}

// The file against itself as `diff A A` opens it (twice), and against its own save.
void compareWithItself(GatewayModel model, std::string_view file, std::string_view name) {
    CProductTarn first;
    if (!openProjectBytes(first, model, file, name))
        return;
    CProductTarn second;
    expect(openProjectBytes(second, model, file, name), "a file opens a second time");
    for (const NetworkBlock block : {NetworkBlock::Ethernet, NetworkBlock::Serial}) {
        const ComparisonOptions options{block, false};
        expectNoDifference(first, first, options, "a project compared with itself shows no difference");
        expectNoDifference(first, second, options, "a file compared with itself shows no difference");
    }
    const std::string saved = WorkFolder::instance().file("saved.xml");
    if (const SaveResult result = saveToFile(first, saved); !result.ok)
        fail("the project saves", result.message);
    CProductTarn reopened;
    expect(openProjectPath(reopened, model, saved), "the saved project opens again");
    const ComparisonOptions options = fileComparisonOptions(model);
    expectNoDifference(first, reopened, options, "a file compared with its save shows no difference");
    expectNoDifference(reopened, first, options, "a save compared with its file shows no difference");
}

// Two files: each against itself, then against each other both ways, as files and as an
// upload (which files nodes by address), for no fault of their own.
void compareTwo(GatewayModel model, std::string_view a, std::string_view b) {
    WorkFolder::instance().empty();
    compareWithItself(model, a, "a.xml");
    compareWithItself(model, b, "b.xml");
    CProductTarn first;
    CProductTarn second;
    if (!openProjectBytes(first, model, a, "a.xml") || !openProjectBytes(second, model, b, "b.xml"))
        return;
    for (const bool upload : {false, true}) {
        const ComparisonOptions options{nativeNetworkBlock(model), upload};
        for (const ProductDifference& difference : compareProducts(first, second, options))
            expect(!difference.where.empty(), "a difference says where it lies");
        static_cast<void>(compareProducts(second, first, options));
    }
}

} // namespace
} // namespace korvan::fuzz

// Byte 0 picks the model; a two-byte length gives the first file, the rest is the second.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::fuzz::FuzzInput input(data, size);
    const korvan::GatewayModel model = korvan::fuzz::modelFromByte(input.byte());
    const auto first = input.take(input.word());
    const auto second = input.rest();
    korvan::fuzz::compareTwo(model,
                             std::string_view(reinterpret_cast<const char*>(first.data()), first.size()),
                             std::string_view(reinterpret_cast<const char*>(second.data()), second.size()));
    return 0;
}
