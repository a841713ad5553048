/*
 * Checks whether a path can be written, and creates, moves and removes files beside it. Each
 * function that returns text uses empty text for success and error text otherwise. probeWritable
 * tests an existing file by opening it for writing without changing it. For a missing path it
 * creates a file that vanishes when its handle closes, and it refuses every other kind of path.
 * createFileBeside makes an empty sibling with a unique random name, and moveFileOver puts a file
 * over its target and deletes the source if that fails.
 */
#include "os/FileProbe.h"

#include "WindowsText.h"
#include "os/FileSystem.h"

#include <random>
#include <windows.h>

namespace korvan::os {

std::string probeWritable(const std::string& path) {
    const std::wstring wide = widen(path);
    const PathState state = examinePath(path);
    if (state.kind == PathKind::File) {
        // A read-only file is refused, as the engineer marked it so.
        if ((GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
            return windowsErrorText(ERROR_ACCESS_DENIED);
        // OPEN_EXISTING with write access tests permission without truncating; the handle is
        // closed at once.
        HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return windowsErrorText(GetLastError());
        CloseHandle(file);
        return {};
    }
    if (state.kind != PathKind::Missing)
        return pathProblem(state);
    // Delete-on-close removes the test file at CloseHandle, so a missing path stays missing.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return windowsErrorText(GetLastError());
    CloseHandle(file);
    return {};
}

std::string createFileBeside(const std::string& path) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    // Tries up to 100 names such as "save.bin.part-Xa93kQ"; only a name clash retries, and any
    // other error gives empty text at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = path + ".part-";
        for (int i = 0; i < 6; ++i)
            candidate += letters[pick(device)];
        HANDLE file = CreateFileW(widen(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return candidate;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            return {};
    }
    return {};
}

std::string moveFileOver(const std::string& from, const std::string& to) {
    const std::wstring source = widen(from);
    if (MoveFileExW(source.c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    // Read before DeleteFileW so that call's error code cannot replace the move's.
    const std::string reason = windowsErrorText(GetLastError());
    DeleteFileW(source.c_str());
    return reason;
}

void removeFile(const std::string& path) {
    DeleteFileW(widen(path).c_str());
}

} // namespace korvan::os
