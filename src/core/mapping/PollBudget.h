#pragma once

#include "mapping/ChannelBudget.h"
#include "model/ModelForward.h"

#include <string>
#include <vector>

namespace korvan {

// An estimate of how fresh the gateway keeps each value: per HART channel, the time one
// round of its commands takes at best and at worst, from the channel's parameters, each
// command's request and reply lengths and HART's physical floor (HartFrameTiming.h).
//
// How the channel's parameters combine, as their help texts describe them:
// - "Delay Between Polls" runs from sending one command to sending the next, so a command's
//   slot in the round is that delay, or the transaction itself when it takes longer.
// - "Response Timeout" runs from the end of a request; a silent device costs the request
//   and the whole time-out on every attempt.
// - "Maximum Repetitions" retransmits a timed-out command at once: 1 + repetitions attempts.
// - "Successive Response Timeout for N Times" changes no timing: after N rounds in which a
//   device stayed silent its data are cleared (with "Clear"), N worst rounds after its last
//   reply.
// - With the "Polling" switch off nothing is repeated: there is no round.
// Only the nodes of the channel's current network mode are polled.
class PollBudget {
public:
    [[nodiscard]] static std::vector<ChannelBudget> ofProduct(const CProductTarn& product);
    [[nodiscard]] static ChannelBudget ofChannel(const CHartbus& channel);

    // The reply data bytes of a command: the HART catalogue's response when it describes
    // the command, else (and when the project copies more) the configured receive length.
    [[nodiscard]] static int replyDataBytes(const COrlaCommand& command);
};

// The budget as the Info pane shows it under a selected channel, one line each: the heading,
// the nodes and commands, the best and worst round, when a silent device's data are cleared,
// then the flags.
[[nodiscard]] std::vector<std::string> budgetLines(const ChannelBudget& budget);

} // namespace korvan
