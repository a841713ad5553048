#include "os/FileSystem.h"

#include "os/StagingName.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvan::os {
namespace {

std::string systemError() {
    return std::strerror(errno);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

std::string programDirectory() {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    return folderOf(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

PathKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return PathKind::File;
    if (S_ISDIR(mode))
        return PathKind::Folder;
    if (S_ISCHR(mode))
        return PathKind::CharacterDevice;
    if (S_ISBLK(mode))
        return PathKind::BlockDevice;
    if (S_ISFIFO(mode))
        return PathKind::Fifo;
    if (S_ISSOCK(mode))
        return PathKind::Socket;
    return PathKind::OtherKind;
}

PathState stateOfError(int error) {
    switch (error) {
    case ENOENT:
        return {PathKind::Missing, std::strerror(error)};
    case ELOOP:
        return {PathKind::LinkLoop, {}};
    case ENAMETOOLONG:
        return {PathKind::TooLong, {}};
    case ENOTDIR:
        return {PathKind::NotAFolderOnTheWay, {}};
    default:
        return {PathKind::Unreachable, std::strerror(error)};
    }
}

std::string tooLargeReason(std::size_t maxBytes) {
    return "the file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
}

} // namespace

PathState examinePath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return stateOfError(errno);
    return {kindOfMode(info.st_mode), {}};
}

FileContents readWholeFile(const std::string& path, std::size_t maxBytes) {
    // Looked at before it is opened: opening a FIFO waits for a writer, opening a device may
    // act on it.
    if (const PathState state = examinePath(path); state.kind != PathKind::File)
        return unreadableFile(state);
    // Not waiting all the same, should something else have taken the file's place meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return unreadableFile(stateOfError(errno));
    FileContents contents;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        contents.error = S_ISREG(info.st_mode) ? systemError() : pathProblem({kindOfMode(info.st_mode), {}});
        ::close(fd);
        return contents;
    }
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        contents.error = tooLargeReason(maxBytes);
        ::close(fd);
        return contents;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            contents.error = systemError();
            contents.bytes.clear();
            break;
        }
        if (got == 0)
            break;
        contents.bytes.append(chunk, static_cast<std::size_t>(got));
        if (contents.bytes.size() > maxBytes) {
            contents.error = tooLargeReason(maxBytes);
            contents.bytes.clear();
            break;
        }
    }
    ::close(fd);
    return contents;
}

namespace {

constexpr int maxLinkHops = 40;

// The file a save writes: the path itself, or the file at the end of its chain of symbolic
// links, so that the link stays and the file it names gets the new contents. A link to a
// file that does not exist yet names the file to create.
std::string resolveLinks(const std::string& path, std::string& error) {
    std::string current = path;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> buffer(PATH_MAX);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            error = systemError();
            return {};
        }
        if (static_cast<std::size_t>(length) >= buffer.size()) {
            error = pathProblem({PathKind::TooLong, {}});
            return {};
        }
        std::string target(buffer.data(), static_cast<std::size_t>(length));
        current = !target.empty() && target.front() == '/' ? target : joinPath(folderOf(current), target);
    }
    error = pathProblem({PathKind::LinkLoop, {}});
    return {};
}

// A staging file is locked for as long as its save runs; one that can be locked belongs to a
// save that was killed (or to an earlier version, which did not lock), and is removed. It is
// removed only while it is still the file that was locked.
void removeLeftover(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

void removeLeftovers(const std::string& folderPath) {
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* listing = ::fdopendir(::dup(folder));
    if (listing != nullptr) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing))
            if (isStagingName(entry->d_name))
                names.emplace_back(entry->d_name);
        ::closedir(listing);
        for (const std::string& name : names)
            removeLeftover(folder, name.c_str());
    }
    ::close(folder);
}

// Flushes the folder, so that the renamed entry is on disk as well; a failure changes nothing
// the engineer could act on.
void syncFolder(const std::string& folderPath) {
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

struct Target {
    std::string path;
    std::string folder;
    bool exists = false;
    mode_t mode = 0;
};

// What stands in the way of renaming over the target: something that is not a regular file
// may have taken its place since the save began. Empty text when nothing does.
std::string notReplaceable(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    return pathProblem({kindOfMode(info.st_mode), {}});
}

// Gives the open staging file its mode and contents, on disk. Empty text on success.
std::string fillStagingFile(int fd, const Target& target, std::string_view bytes) {
    if (::fchmod(fd, target.mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0)
        return systemError();
    return {};
}

// The named way: ".korvan-save-XXXXXX" beside the target, locked from its creation until it
// has been renamed over the target.
std::string replaceThroughNamedFile(const Target& target, std::string_view bytes) {
    std::string staging = joinPath(target.folder, std::string(stagingPrefix) + "XXXXXX");
    const int fd = ::mkostemp(staging.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError();
    ::flock(fd, LOCK_EX | LOCK_NB);
    std::string failure = fillStagingFile(fd, target, bytes);
    if (failure.empty())
        failure = notReplaceable(target.path);
    if (failure.empty() && ::rename(staging.c_str(), target.path.c_str()) != 0)
        failure = systemError();
    if (!failure.empty())
        ::unlink(staging.c_str());
    // The contents were flushed before the rename: closing cannot lose them any more.
    ::close(fd);
    return failure;
}

enum class Linked { Done, Failed, NoUnnamedFiles };

// Gives the complete unnamed file a name: the target itself when there is none yet, else a
// staging name renamed over the target. The file stays locked until it is closed, so that a
// save killed between the two steps leaves a staging file the next save removes.
Linked linkUnnamedFile(int fd, const Target& target, std::string& failure) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (!target.exists) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return Linked::Done;
        if (errno == ENOENT)
            return Linked::NoUnnamedFiles; // no /proc to link through
        if (errno != EEXIST) {
            failure = systemError();
            return Linked::Failed;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string staging = joinPath(target.folder, randomStagingName());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, staging.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            if (errno == ENOENT)
                return Linked::NoUnnamedFiles;
            failure = systemError();
            return Linked::Failed;
        }
        failure = notReplaceable(target.path);
        if (failure.empty() && ::rename(staging.c_str(), target.path.c_str()) == 0)
            return Linked::Done;
        if (failure.empty())
            failure = systemError();
        ::unlink(staging.c_str());
        return Linked::Failed;
    }
    failure = std::strerror(EEXIST);
    return Linked::Failed;
}

// The unnamed way: O_TMPFILE in the target's folder. Answers nothing when the file system
// offers no unnamed files, so that the caller takes the named way.
std::optional<std::string> replaceThroughUnnamedFile(const Target& target, std::string_view bytes) {
    const int fd = ::open(target.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, target.mode);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return std::nullopt;
        return systemError();
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    std::string failure = fillStagingFile(fd, target, bytes);
    Linked linked = Linked::Failed;
    if (failure.empty())
        linked = linkUnnamedFile(fd, target, failure);
    ::close(fd);
    if (linked == Linked::NoUnnamedFiles)
        return std::nullopt;
    return failure;
}

} // namespace

std::string replaceFileAtomically(const std::string& path, std::string_view bytes, StagingFile staging) {
    Target target;
    std::string error;
    target.path = resolveLinks(path, error);
    if (!error.empty())
        return error;
    struct stat existing {};
    target.exists = ::stat(target.path.c_str(), &existing) == 0;
    if (target.exists && !S_ISREG(existing.st_mode))
        return pathProblem({kindOfMode(existing.st_mode), {}});
    if (!target.exists && errno != ENOENT)
        return pathProblem(stateOfError(errno));
    if (target.exists && ::access(target.path.c_str(), W_OK) != 0)
        return systemError();
    target.folder = folderOf(target.path);
    target.mode = target.exists ? (existing.st_mode & 07777) : newFileMode();

    removeLeftovers(target.folder);
    std::optional<std::string> failure;
    if (staging == StagingFile::Unnamed)
        failure = replaceThroughUnnamedFile(target, bytes);
    if (!failure)
        failure = replaceThroughNamedFile(target, bytes);
    if (failure->empty())
        syncFolder(target.folder);
    return *failure;
}

} // namespace korvan::os

namespace korvan::os {

std::vector<std::string> filesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && examinePath(joinPath(folder, name)).kind == PathKind::File)
            names.push_back(name);
    }
    ::closedir(directory);
    return names;
}

bool makeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return examinePath(folder).kind == PathKind::Folder;
}

bool deleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace korvan::os
