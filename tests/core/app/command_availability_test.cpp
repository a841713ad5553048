/*
 * Checks that commandAvailability works out which commands are offered from the gateway model, the
 * work mode and the enable flags kept in AppState. Each case builds a fresh AppState, runs the
 * enable_flags steps a new project goes through, and compares the nine command flags with an
 * expected row. The tree flags passed in are expected to come back unchanged.
 */
#include "app/AppState.h"
#include "app/CommandAvailability.h"
#include "app/EnableFlags.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// Holds just the nine command flags, so a single defaulted == compares a whole row at once.
struct Offered {
    bool serialSetting, ethernetConfig, upload, download, selectMode, showMemory, diagnose, serialDebug, modbusView;
    bool operator==(const Offered&) const = default;
};

Offered offered(const CommandAvailability& a) {
    return {a.serialSetting, a.ethernetConfig, a.upload,      a.download,  a.selectMode,
            a.showMemory,    a.diagnose,       a.serialDebug, a.modbusView};
}

// Rows follow the Offered field order: {1,0,1,1,1,0,0,0,0} for Vela3hRtu in Config offers serial
// setting, upload, download and select mode.
TEST(CommandAvailability, FollowsTheModelTheModeAndTheFlags) {
    const struct {
        GatewayModel model;
        WorkMode mode;
        Offered expected;
    } cases[] = {
        {GatewayModel::Vela3hRtu, WorkMode::Config, {1, 0, 1, 1, 1, 0, 0, 0, 0}},
        {GatewayModel::Vela3hRtu, WorkMode::Debug, {1, 0, 0, 0, 1, 1, 1, 1, 1}},
        {GatewayModel::Vela3hTcp, WorkMode::Config, {0, 1, 1, 1, 1, 0, 0, 0, 0}},
        // The serial debugging assistant is for the serial model only, even in Debug mode.
        {GatewayModel::Vela3hTcp, WorkMode::Debug, {0, 1, 0, 0, 1, 1, 1, 0, 1}},
        {GatewayModel::Vela1hTcp, WorkMode::Config, {0, 1, 1, 1, 1, 0, 0, 0, 0}},
        {GatewayModel::Vela1hTcp, WorkMode::Debug, {0, 1, 0, 0, 1, 1, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(modelName(c.model)) + (c.mode == WorkMode::Debug ? " Debug" : " Config"));
        AppState state;
        state.model = c.model;
        // With serial debugging allowed, only the model can turn serialDebug off, which is what
        // the TCP Debug rows check.
        state.serialDebugAllowed = true;
        // The steps follow a new project: it is created, then the tree is reset, then Debug mode
        // is chosen. Config cases rely on the state the first two steps leave.
        enable_flags::newProjectCreated(state);
        enable_flags::projectTreeReset(state);
        if (c.mode == WorkMode::Debug)
            enable_flags::debugModeChosen(state);
        EXPECT_EQ(offered(commandAvailability(state, {})), c.expected);
    }
}

TEST(CommandAvailability, SerialDebuggingNeedsTheFlagAndTheTreeCommandsPassThrough) {
    AppState state;
    state.model = GatewayModel::Vela3hRtu;
    state.serialDebugAllowed = false;
    // Debug mode is chosen without creating a project. Because serialDebugAllowed is false,
    // serialDebug stays off even on the serial model.
    enable_flags::debugModeChosen(state);
    EXPECT_FALSE(commandAvailability(state, {}).serialDebug);

    // Tree flags are copied into the result, not computed, so whatever set goes in must come back
    // equal.
    TreeEnableFlags tree;
    tree.addCommand = true;
    tree.pasteNode = true;
    EXPECT_EQ(commandAvailability(state, tree).tree, tree);
}

TEST(CommandAvailability, NothingConditionalIsOfferedBeforeTheFirstProject) {
    AppState state;
    state.model = GatewayModel::Vela1hTcp;
    // A default AppState for a TCP model offers only the Ethernet configuration command.
    EXPECT_EQ(offered(commandAvailability(state, {})), (Offered{0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace
} // namespace korvan
