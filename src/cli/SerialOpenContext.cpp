/*
 * Tells why a serial device could not be opened on a POSIX system. stat tells whether the path
 * exists. An EACCES from access, or from stat itself, means permission was denied. The device's
 * group and its group read and write bits then choose between advice to join that group and a note
 * that no group may use it.
 */
#include "WatchedLink.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::cli {

std::string serialOpenContext(const std::string& device) {
    struct stat status {};
    const bool found = ::stat(device.c_str(), &status) == 0;
    // When stat itself failed, its errno is read, so a path that cannot even be searched also
    // counts as denied.
    const bool denied =
        found ? ::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES : errno == EACCES;
    if (denied) {
        // A serial port belongs to a group with read and write access (dialout on Debian).
        const group* owner = found ? ::getgrgid(status.st_gid) : nullptr;
        const bool groupMayUse = found && (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
        if (found && (owner == nullptr || !groupMayUse))
            return "cannot open " + device + ": permission denied (no group may read and write it)";
        // When stat failed, no group is known, and the advice names dialout.
        const std::string groupName = owner != nullptr ? owner->gr_name : "dialout";
        return "cannot open " + device + ": permission denied; add your user to the group '" + groupName +
               "' (sudo usermod -aG " + groupName + " $USER) and log in again";
    }
    if (!found)
        return "cannot open " + device +
               ": there is no such device (is the adapter plugged in? ls /dev/ttyUSB* /dev/ttyS*)";
    return "cannot open " + device + " as a serial port (in use by another program, or no serial port?)";
}

} // namespace korvan::cli
