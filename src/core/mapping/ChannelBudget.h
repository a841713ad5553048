#pragma once

#include <string>
#include <vector>

namespace korvan {

// How long one channel's gateway takes to come back to the same command, in milliseconds.
struct ChannelBudget {
    std::string channel; // "Channel1"
    bool pointToPoint = true;
    int nodes = 0;
    // The commands sent in every round ("Mode of Outputting Commands" is "Polling").
    int polledCommands = 0;
    // False when the channel's "Polling" switch is off: no round runs, best and worst are 0.
    bool polling = true;
    // False when a parameter of the channel lies outside its range (the flags name it): no
    // round is estimated, best and worst are 0.
    bool estimated = true;
    // Every device answers the moment its request ends.
    double bestMs = 0;
    // Every device is silent: each request runs into its time-outs and retries, and every
    // "Change of State" command is triggered in the round too.
    double worstMs = 0;
    // The longest single transaction of a round on the wire, and the command it belongs to.
    double floorMs = 0;
    std::string floorCommand;
    // How long a silent device's data are held before "Clear" empties them; 0 with "Hold".
    double clearedAfterMs = 0;
    std::vector<std::string> flags;
};

} // namespace korvan
