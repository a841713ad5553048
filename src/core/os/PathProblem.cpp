/*
 * Turns a path's classified state into a sentence for the engineer, and builds the failed
 * FileContents for a path that could not be read.
 */
#include "os/FileSystem.h"

// Shared by both systems' file layers: the engineer reads the same sentences on either.
namespace korvan::os {

// A regular file gives an empty string. Each other known kind gives a fixed sentence, and
// Unreachable falls through to the system's own reason kept in the state.
std::string pathProblem(const PathState& state) {
    switch (state.kind) {
    case PathKind::File:
        return {};
    case PathKind::Missing:
        return "there is no file at that path";
    case PathKind::Folder:
        return "it is a folder, not a file";
    case PathKind::CharacterDevice:
        return "it is a character device, not a file";
    case PathKind::BlockDevice:
        return "it is a block device, not a file";
    case PathKind::Fifo:
        return "it is a FIFO (named pipe), not a file";
    case PathKind::Socket:
        return "it is a socket, not a file";
    case PathKind::OtherKind:
        return "it is not a regular file";
    case PathKind::LinkLoop:
        return "its symbolic links lead round in a loop";
    case PathKind::TooLong:
        return "the path is too long";
    case PathKind::NotAFolderOnTheWay:
        return "a part of the path before the name is not a folder";
    case PathKind::Unreachable:
        break;
    }
    return state.reason;
}

FileContents unreadableFile(const PathState& state) {
    FileContents contents;
    contents.missing = state.kind == PathKind::Missing;
    // A missing file keeps the system's reason rather than a fixed sentence, and its missing flag
    // lets callers tell it apart from other failures.
    contents.error = contents.missing ? state.reason : pathProblem(state);
    return contents;
}

} // namespace korvan::os
