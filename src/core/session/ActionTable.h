#pragma once

#include "model/GatewayModel.h"

#include <cstdint>
#include <string>

namespace korvan {

struct AppState;

// The live windows that hold the gateway's configuration link while they are open (the
// Modbus View reads the Modbus side and holds nothing of it, but it is listed so that the
// table says so).
enum class LiveWindow : std::uint8_t {
    Diagnose = 1,
    MemoryDisplay = 2,
    SerialDebug = 4,
    ModbusView = 8,
};

struct OpenWindows {
    std::uint8_t bits = 0;

    [[nodiscard]] bool has(LiveWindow window) const { return (bits & static_cast<std::uint8_t>(window)) != 0; }
    void set(LiveWindow window, bool open) {
        const auto bit = static_cast<std::uint8_t>(window);
        bits = open ? static_cast<std::uint8_t>(bits | bit) : static_cast<std::uint8_t>(bits & ~bit);
    }
    // A window that reads or writes the configuration link is open.
    [[nodiscard]] bool holdLink() const {
        return has(LiveWindow::Diagnose) || has(LiveWindow::MemoryDisplay) || has(LiveWindow::SerialDebug);
    }
    friend bool operator==(const OpenWindows&, const OpenWindows&) = default;
};

// Everything that decides which of the gateway and history actions are offered.
struct ActionSituation {
    WorkMode mode = WorkMode::Config;
    GatewayModel model = GatewayModel::None;
    OpenWindows open;
    bool operationRunning = false;
    // The project's network side runs as a Modbus slave (the serial debug assistant's premise).
    bool serialDebugAllowed = false;
    bool canUndo = false;
    bool canRedo = false;
    // A project has been made, loaded or opened. Before the first one nothing that depends on
    // the mode or the gateway is offered.
    bool projectOpen = true;
};

// Which actions are offered. Every action of the main window that the gateway, the mode or
// a running operation decides is here; the tree's six follow the tree's own flags.
struct OfferedActions {
    bool selectMode = false;
    bool download = false;
    bool upload = false;
    bool verify = false;
    bool gatewayBackups = false;
    bool restore = false;
    bool changeGateway = false;
    bool showMemory = false;
    bool diagnose = false;
    bool serialDebug = false;
    bool modbusView = false;
    bool loopCheck = false;
    bool serialSetting = false;
    bool ethernetConfig = false;
    bool undo = false;
    bool redo = false;
    bool findDevices = false;

    friend bool operator==(const OfferedActions&, const OfferedActions&) = default;
};

// The table:
// - while an operation runs, nothing that reaches the gateway, switches the mode or edits
//   the project through the history is offered;
// - Config mode offers the transfers (download, upload, restore); Debug mode offers the live
//   tools, and the Modbus View;
// - a live window that holds the configuration link keeps the transfers, Verify, Change
//   Gateway and the other such windows off; Diagnose, the memory display and the serial
//   debug assistant exclude each other;
// - the loop check reads the Modbus side as the Modbus View does and the devices' replies over
//   the configuration link: Debug mode, while that link is free;
// - Verify only reads, so it is offered in both modes; Gateway Backups lists files and is
//   offered whenever no operation runs (its Restore follows `restore`);
// - Find Devices is offered in both modes where Verify is: its scan holds the configuration
//   link as long as it runs (and, through a scan configuration, restores what it changed).
// - before the first project only what the model decides (Serial setting or Ethernet Config),
//   Gateway Backups and Change Gateway are offered.
// Nothing else is remembered: when a window closes or an operation ends, what its mode
// offers is offered again.
[[nodiscard]] OfferedActions offeredActions(const ActionSituation& situation);

// The application state's enable flags show what the table offers, so that whatever reads
// them agrees with the actions. Nothing else writes them.
void showOfferedIn(const OfferedActions& offered, AppState& state);

// The situation the application state alone tells: its mode, model and Modbus slave flag,
// no window open and no operation running.
[[nodiscard]] ActionSituation situationOf(const AppState& state);

// One line per action, "download on" / "download off", for a test's messages.
[[nodiscard]] std::string describe(const OfferedActions& offered);

} // namespace korvan
