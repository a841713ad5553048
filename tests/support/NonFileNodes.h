#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace korvan::test {

// A kind of thing that can stand where a file is expected, and what a refusal says it is.
struct NonFileKind {
    const char* name;
    const char* phrase;
    // Makes one at the path (in a temporary folder); false, with the reason, when this run
    // cannot (a device node needs root).
    bool (*make)(const std::string& path, std::string& why);
};

// A FIFO, a socket, a character device of the test's own (made with mknod in the folder the
// path names, never the system's), a symbolic link to a FIFO, and a folder.
[[nodiscard]] const std::vector<NonFileKind>& nonFileKinds();

// The node at the path as the system tells it, without following a link: a writer that
// replaced it would change the inode or the kind.
struct NodeIdentity {
    mode_t mode = 0;
    ino_t inode = 0;
    bool operator==(const NodeIdentity&) const = default;
};
[[nodiscard]] NodeIdentity nodeAt(const std::string& path);

// The names in a folder, sorted.
[[nodiscard]] std::vector<std::string> namesIn(const std::string& folder);

} // namespace korvan::test
