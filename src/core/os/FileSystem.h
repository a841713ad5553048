#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::os {

// The directory that holds the running program, without a trailing separator.
[[nodiscard]] std::string programDirectory();

// Joins a directory and a file name with one separator (none when the directory already ends in one).
[[nodiscard]] std::string joinPath(std::string_view directory, std::string_view name);

[[nodiscard]] bool fileExists(const std::string& path);

// What a path names, its symbolic links followed. Only a File is ever read or replaced: a
// device, a FIFO or a socket in its place would be blocked on or destroyed.
enum class PathKind {
    Missing,
    File,
    Folder,
    CharacterDevice,
    BlockDevice,
    Fifo,
    Socket,
    OtherKind,
    LinkLoop,
    TooLong,
    NotAFolderOnTheWay,
    Unreachable, // the system would not say: `reason` holds why
};
struct PathState {
    PathKind kind = PathKind::Missing;
    std::string reason;
};
[[nodiscard]] PathState examinePath(const std::string& path);
// What is wrong with the path as a file, as the end of a sentence that names it ("it is a
// character device, not a file"); empty for a file.
[[nodiscard]] std::string pathProblem(const PathState& state);

struct FileContents {
    std::string bytes;
    std::string error;    // empty on success: the system's reason otherwise
    bool missing = false; // nothing is at the path (a missing file is no reason to keep one)
};

// The contents of a read that found nothing readable at the path, for the reason `state` gives.
[[nodiscard]] FileContents unreadableFile(const PathState& state);

// Reads a whole file; files above maxBytes are refused with a reason, and so is anything
// that is not a regular file (or a link to one), at once: a FIFO is never waited on.
[[nodiscard]] FileContents readWholeFile(const std::string& path, std::size_t maxBytes);

// How a save stages the new contents before they replace the file.
enum class StagingFile {
    // An unnamed file in the target's folder (O_TMPFILE), given a name only once complete: a
    // save killed midway leaves nothing. Where the file system has no unnamed files, Named.
    Unnamed,
    // ".korvan-save-XXXXXX" beside the target, locked while the save runs; what a killed
    // save left is removed by the next save into that folder.
    Named,
};

// Replaces the file at `path` with `bytes` so that it is never left half written: the bytes
// go to a new file in the same folder, are flushed to disk and renamed over the target. An
// existing target keeps its permissions. A symbolic link is kept: the file it leads to is
// the one replaced. A target that exists and is not a regular file (a folder, a device, a
// FIFO, a socket) is refused and left alone. Answers an empty text on success, else the
// reason; on failure the previous file is untouched.
[[nodiscard]] std::string replaceFileAtomically(const std::string& path, std::string_view bytes,
                                                StagingFile staging = StagingFile::Unnamed);

} // namespace korvan::os

namespace korvan::os {

// The names of the regular files in a folder, in no particular order; none when the folder
// cannot be read.
[[nodiscard]] std::vector<std::string> filesInFolder(const std::string& folder);
// Creates the folder and the folders on its way; true when it is there afterwards.
bool makeFolders(const std::string& folder);
// Removes a file; true when it is gone.
bool deleteFile(const std::string& path);

} // namespace korvan::os
