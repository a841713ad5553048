#pragma once

namespace korvan::cli {

// Exit statuses of korvanctl. An operation that ends with a result code of the shared table
// exits with that code instead.
enum ExitCode : int {
    ExitOk = 0,
    ExitFailure = 1,
    ExitMappingConflict = 11,
    ExitDiffers = 21, // diff, verify: the two configurations differ; loopcheck: a value differs or is missing
    // modbus-read: a read got no answer in time (or the link failed), or a Modbus exception
    // (21 is diff's and verify's).
    ExitModbusTimeout = 22,
    ExitModbusException = 23,
    // scan: the gateway could not be given its configuration back after a scan.
    ExitRestoreFailed = 24,
    ExitUsage = 64,
    ExitBadProject = 65,
};

} // namespace korvan::cli
