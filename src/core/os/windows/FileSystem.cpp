/*
 * Provides Windows file-system primitives: classifying paths, bounded whole-file reads, atomic
 * replacement, and listing and creating folders. examinePath turns attributes or error codes into
 * a PathKind, which readWholeFile and replaceFileAtomically consult before touching a file.
 * replaceFileAtomically first deletes staging files that killed saves left behind. It then writes
 * a freshly named staging file in the target's folder, flushes it, checks the target again and
 * swaps the staging file in. Paths are widened for the wide-character calls, and found names are
 * narrowed back.
 */
#include "os/FileSystem.h"

#include "WindowsText.h"
#include "os/StagingName.h"

#include <vector>
#include <windows.h>

namespace korvan::os {
namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// A bare name gives "."; "C:/x/a.txt" gives "C:/x" and "/a.txt" gives "/".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    // "C:\file" lives in "C:\", not in "C:" (the current folder of drive C).
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string lastError() {
    return windowsErrorText(GetLastError());
}

// Only Missing and Unreachable carry the system's message text.
PathState stateOfError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return {PathKind::Missing, windowsErrorText(error)};
    case ERROR_FILENAME_EXCED_RANGE:
        return {PathKind::TooLong, {}};
    case ERROR_DIRECTORY:
        return {PathKind::NotAFolderOnTheWay, {}};
    case ERROR_CANT_RESOLVE_FILENAME:
        return {PathKind::LinkLoop, {}};
    default:
        return {PathKind::Unreachable, windowsErrorText(error)};
    }
}

std::string tooLargeReason(std::size_t maxBytes) {
    // Rounds down to whole MiB: 10485760 gives "10 MiB", and a limit under 1 MiB reads "0 MiB".
    return "the file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
}

// A device name such as CON, NUL or COM1 names no file in any folder: opening it acts on the device.
bool isDeviceName(const std::string& path) {
    // The colon counts as a separator and the extension is dropped, so "out\com3.log" gives "COM3"
    // and true; "COM0" and "COM10" give false.
    const auto slash = path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" ||
        name == "CONOUT$")
        return true;
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' &&
           name[3] <= '9';
}

HANDLE openExisting(const std::string& path, DWORD access) {
    return CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile may write less than asked; the loop resumes after what was written, in pieces
        // of at most 1 GiB so the length fits a DWORD.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

std::string programDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A cut path returns the full buffer size, so an equal length doubles the buffer and asks
        // again.
        if (length < buffer.size())
            return folderOf(narrow(std::wstring_view(buffer.data(), length)));
        buffer.resize(buffer.size() * 2);
    }
}

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // Adds '/' unless the directory already ends in either separator; an empty directory gives
    // "/name".
    if (path.empty() || !isSeparator(path.back()))
        path += '/';
    path += name;
    return path;
}

bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

PathState examinePath(const std::string& path) {
    // Checked by name first, since such a name opens a device in any folder.
    if (isDeviceName(path))
        return {PathKind::CharacterDevice, {}};
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return stateOfError(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return {PathKind::Folder, {}};
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return {PathKind::CharacterDevice, {}};
    return {PathKind::File, {}};
}

FileContents readWholeFile(const std::string& path, std::size_t maxBytes) {
    if (const PathState state = examinePath(path); state.kind != PathKind::File)
        return unreadableFile(state);
    HANDLE file = openExisting(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE)
        return unreadableFile(stateOfError(GetLastError()));
    FileContents contents;
    LARGE_INTEGER size{};
    // Only disk files are read; a pipe or device that passed the attribute check counts as
    // OtherKind.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        contents.error = pathProblem({PathKind::OtherKind, {}});
        CloseHandle(file);
        return contents;
    }
    // Refuses a file already too large before reading; the loop checks again because the file can
    // grow while it is read.
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        contents.error = tooLargeReason(maxBytes);
        CloseHandle(file);
        return contents;
    }
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            contents.error = lastError();
            // A failed read returns no bytes, only the error text.
            contents.bytes.clear();
            break;
        }
        if (got == 0)
            break;
        contents.bytes.append(chunk, got);
        if (contents.bytes.size() > maxBytes) {
            contents.error = tooLargeReason(maxBytes);
            contents.bytes.clear();
            break;
        }
    }
    CloseHandle(file);
    return contents;
}

namespace {

// What a killed save left behind. A staging file of a save that still runs is open without
// delete sharing, so its deletion fails and it stays.
void removeLeftovers(const std::string& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(widen(joinPath(folder, std::string(stagingPrefix) + "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = narrow(found.cFileName);
        // Deletes only files whose names are exactly the staging prefix plus stagingSuffixLength
        // characters.
        if (name.size() == stagingPrefix.size() + stagingSuffixLength &&
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            DeleteFileW(widen(joinPath(folder, name)).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Puts the complete staging file in the target's place: ReplaceFileW keeps the target's
// attributes and security; a target that does not exist yet is a write-through rename.
std::string putInPlace(const std::string& staging, const std::string& target, bool targetExists) {
    const std::wstring from = widen(staging);
    const std::wstring to = widen(target);
    if (targetExists &&
        ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return {};
    // Used when the target did not exist or ReplaceFileW failed; this rename's error is the one
    // returned.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return lastError();
}

} // namespace

std::string replaceFileAtomically(const std::string& path, std::string_view bytes, StagingFile /*staging*/) {
    const PathState state = examinePath(path);
    if (state.kind != PathKind::File && state.kind != PathKind::Missing)
        return pathProblem(state);
    const bool exists = state.kind == PathKind::File;
    // A read-only target is refused before any staging file is made.
    if (exists && (GetFileAttributesW(widen(path).c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
        return windowsErrorText(ERROR_ACCESS_DENIED);
    const std::string folder = folderOf(path);
    // A new file needs an existing folder: a missing one reads as Missing, and any other kind as
    // NotAFolderOnTheWay.
    if (!exists && examinePath(folder).kind != PathKind::Folder)
        return pathProblem(examinePath(folder).kind == PathKind::Missing
                               ? PathState{PathKind::Missing, {}}
                               : PathState{PathKind::NotAFolderOnTheWay, {}});
    removeLeftovers(folder);

    // Windows has no unnamed files: the staging file is always named, and open without delete
    // sharing while it is written so that another save's clean-up leaves it alone.
    std::string staging;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        staging = joinPath(folder, randomStagingName());
        file = CreateFileW(widen(staging).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return lastError();
    }
    if (file == INVALID_HANDLE_VALUE)
        return windowsErrorText(ERROR_FILE_EXISTS);
    std::string failure;
    // The flush puts the bytes on disk before the target is replaced.
    if (!writeAll(file, bytes) || !FlushFileBuffers(file))
        failure = lastError();
    CloseHandle(file);
    if (failure.empty()) {
        // Checked again because the target may have become a folder or another kind while the
        // staging file was written.
        const PathState now = examinePath(path);
        if (now.kind != PathKind::File && now.kind != PathKind::Missing)
            failure = pathProblem(now);
    }
    if (failure.empty())
        failure = putInPlace(staging, path, exists);
    // On success the staging file has become the target, so only a failure leaves one to delete.
    if (!failure.empty())
        DeleteFileW(widen(staging).c_str());
    return failure;
}

std::vector<std::string> filesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(widen(joinPath(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Skips folders and devices, which drops "." and ".." as well.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0)
            names.push_back(narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool makeFolders(const std::string& folder) {
    // Starts at index 1 so a leading separator yields no empty part; "C:/a/b" tries "C:" (skipped
    // as a drive), then "C:/a" and "C:/a/b". A folder that already exists is not a failure, and
    // the last check confirms the whole path.
    for (std::size_t slash = folder.find_first_of("/\\", 1);;
         slash = folder.find_first_of("/\\", slash + 1)) {
        const std::string part = folder.substr(0, slash);
        const bool drive = part.size() == 2 && part[1] == ':';
        if (!part.empty() && !drive && !CreateDirectoryW(widen(part).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return examinePath(folder).kind == PathKind::Folder;
}

bool deleteFile(const std::string& path) {
    // A file that is already gone counts as deleted, so deleting twice gives true.
    return DeleteFileW(widen(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace korvan::os
