/*
 * Makes the kinds of node that can stand where a regular file is expected, each paired with the
 * phrase a refusal should use for it. It also reads back what sits at a path. Each maker creates
 * its node at the given path and fills in why with a reason for a false return. nodeAt uses lstat,
 * so a link is seen as a link, not as what it points to. namesIn sorts a folder's names so
 * listings can be compared whatever order the folder yields them in.
 */
#include "NonFileNodes.h"

#include <algorithm>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvan::test {
namespace {

bool makeFifo(const std::string& path, std::string& why) {
    why = "no FIFO could be made";
    return ::mkfifo(path.c_str(), 0666) == 0;
}

// A bound socket leaves its node in the folder; the socket itself is closed at once.
bool makeSocket(const std::string& path, std::string& why) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for a terminating NUL. The address is zero-filled, so copying
    // without one still leaves it terminated.
    if (path.size() >= sizeof address.sun_path) {
        why = "the temporary folder's path is too long for a socket";
        return false;
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Closing the socket does not remove its node, which stays in the folder for the test.
    if (fd >= 0)
        ::close(fd);
    why = "no socket could be bound";
    return bound;
}

bool makeDevice(const std::string& path, std::string& why) {
    why = "only root may make a device node";
    // A run that is not root skips mknod and returns false with the reason.
    return ::geteuid() == 0 && ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool makeLinkToFifo(const std::string& path, std::string& why) {
    // The FIFO is made beside the link, with ".fifo" added to its name, and the link points to it.
    const std::string fifo = path + ".fifo";
    return makeFifo(fifo, why) && ::symlink(fifo.c_str(), path.c_str()) == 0;
}

bool makeFolder(const std::string& path, std::string& why) {
    why = "no folder could be made";
    return ::mkdir(path.c_str(), 0777) == 0;
}

} // namespace

const std::vector<NonFileKind>& nonFileKinds() {
    // The link to a FIFO shares the FIFO's phrase, since a refusal describes what the link leads
    // to.
    static const std::vector<NonFileKind> kinds{
        {"FIFO", "it is a FIFO (named pipe), not a file", makeFifo},
        {"socket", "it is a socket, not a file", makeSocket},
        {"character device", "it is a character device, not a file", makeDevice},
        {"link to a FIFO", "it is a FIFO (named pipe), not a file", makeLinkToFifo},
        {"folder", "it is a folder, not a file", makeFolder},
    };
    return kinds;
}

NodeIdentity nodeAt(const std::string& path) {
    struct stat info {};
    // When lstat fails, for example because nothing is at the path, the zero identity is returned.
    if (::lstat(path.c_str(), &info) != 0)
        return {};
    return {info.st_mode, info.st_ino};
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace korvan::test
