#pragma once

#include "export/CommissioningReport.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvan {

class CProductTarn;
struct LoopCheckOutcome;

// One device as a scan of a channel identified it.
struct ReportDevice {
    std::string channel;
    std::string address;
    std::string tag;
    std::string manufacturer;
    std::string deviceType;
    std::string uniqueId;
};

// What is known of the gateway: where it was reached, what the search told (empty when no
// search answered), and whether it holds the project.
struct ReportGateway {
    enum class Holds { NotVerified, Yes, No, Unreadable };
    std::string address; // "192.168.0.10:502" or a serial port
    std::string mac;
    std::string firmware;
    Holds holds = Holds::NotVerified;
    std::vector<std::vector<std::string>> differences; // where, project, gateway
    std::string problem;                               // why it could not be read
};

// One channel's Diagnose counters, as the channel status read gave them.
struct ChannelDiagnosis {
    std::string channel;
    std::vector<std::pair<std::string, std::string>> counters; // "Request times", "12"
    std::string problem; // why they could not be read; empty when they were
};

// A recorded trace: how many exchanges, how many failed their checks.
struct TraceSummary {
    int exchanges = 0;
    int failedChecks = 0;
};

// Everything the report is made from. Pointers may be null: that part was not done.
struct ReportSources {
    const CProductTarn* product = nullptr;
    std::string projectPath;
    std::string projectBytes; // the file as saved: hashed, and its saving time read
    ReportGateway gateway;
    // The scan's identities, when a scan was made; otherwise the project's devices are listed.
    std::optional<std::vector<ReportDevice>> scannedDevices;
    const LoopCheckOutcome* loopCheck = nullptr;
    std::vector<ChannelDiagnosis> diagnosis;
    std::optional<TraceSummary> trace;
    std::string korvanVersion;
    std::string date; // "2026-12-13 15:40"
};

// The register address a PLC programmer types for register n, read with function code 3:
// holding register 4xxxx, counted from 40001.
[[nodiscard]] std::string plcHoldingAddress(int firstRegister);

// The time of saving a project file records in its Company block; empty when it has none.
[[nodiscard]] std::string projectSavedTime(std::string_view document);

// The report's sections in order: project, gateway, devices, register map, loop check,
// diagnosis and poll budget, trace (when recorded), and the report's own version and date.
[[nodiscard]] CommissioningReport assembleCommissioningReport(const ReportSources& sources);

} // namespace korvan
