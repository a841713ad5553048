#pragma once

#include "model/GatewayModel.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// The backups a download makes of the gateway's configuration before it overwrites it: one
// project file per backup in one folder, named after the model, the gateway and the time,
//   Vela-3H-TCP_10.1.2.3_20261213-105630.xml
// so that the folder lists them without opening one. Only the newest few of a gateway are kept.
inline constexpr std::size_t BackupsKeptPerGateway = 20;

// The folder of the backups inside the user's data folder.
[[nodiscard]] std::string backupFolder(const std::string& dataFolder);

// The name part of a gateway: its address with the configuration port when that is not the
// usual 502, or its serial device; the characters a file name cannot take become '-'.
[[nodiscard]] std::string ethernetGatewayKey(std::string_view host, std::uint16_t port);
[[nodiscard]] std::string serialGatewayKey(std::string_view device);

struct BackupFile {
    std::string path;
    std::string model;   // "Vela-3H-TCP"
    std::string gateway; // the key
    std::string time;    // "2026-12-13 10:56:30"
};

// A fresh path for a backup made at `dateTime` ("YYYY-MM-DD hh:mm:ss"): a second one in the
// same second gets a number after the time.
[[nodiscard]] std::string newBackupPath(const std::string& folder, GatewayModel model,
                                        std::string_view gateway, std::string_view dateTime);

// The backups in the folder, newest first; files of other names are not listed.
[[nodiscard]] std::vector<BackupFile> listBackups(const std::string& folder);

// Removes all but the newest `keep` backups of the gateway and model; answers the paths removed.
std::vector<std::string> pruneBackups(const std::string& folder, GatewayModel model, std::string_view gateway,
                                      std::size_t keep = BackupsKeptPerGateway);

} // namespace korvan
