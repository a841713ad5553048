/*
 * Checks the names used for staging saves: randomStagingName gives the prefix plus six random
 * letters or digits, and isStagingName accepts exactly that form, with the prefix matched in its
 * exact case.
 */
#include "os/StagingName.h"

#include <gtest/gtest.h>
#include <set>

namespace korvan {
namespace {

TEST(StagingName, RandomNamesHaveTheFormThatIsRecognised) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string name = os::randomStagingName();
        EXPECT_TRUE(name.starts_with(".korvan-save-")) << name;
        EXPECT_EQ(name.size(), std::string_view(".korvan-save-").size() + 6) << name;
        EXPECT_TRUE(os::isStagingName(name)) << name;
        // 13 is the length of the prefix, so only the six random characters are looked at.
        for (const char c : name.substr(13))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) != 0) << name;
        seen.insert(name);
    }
    // Six letters or digits from 62: fifty names all but never meet.
    EXPECT_GT(seen.size(), 45u);
}

TEST(StagingName, OnlyThePrefixAndSixMoreAreAStagingName) {
    struct Case {
        const char* name;
        bool staging;
    };
    // Names one short, one long, with no leading dot, or with the prefix in capitals are all
    // refused.
    const Case cases[] = {
        {".korvan-save-a1B2c3", true},
        {".korvan-save-a1B2c", false},
        {".korvan-save-a1B2c34", false},
        {"korvan-save-a1B2c3x", false},
        {".KORVAN-SAVE-a1B2c3", false},
        {"project.kvp", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::isStagingName(c.name), c.staging) << c.name;
}

} // namespace
} // namespace korvan
