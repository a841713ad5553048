/*
 * Converts text between UTF-8 and UTF-16 for the wide Windows calls, turns Windows error codes
 * into the C library's messages, and starts Winsock once for the process.
 */
#include "WindowsText.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <windows.h>
#include <winsock2.h>

namespace korvan::os {

std::wstring widen(std::string_view text) {
    if (text.empty())
        return {};
    // The first call only measures: with no output buffer it returns the UTF-16 length needed. The
    // explicit length means no terminator is counted. A failed conversion returns 0, which gives
    // an empty string.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    // The same two passes as widen, here measuring and then writing UTF-8 bytes.
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                            nullptr, nullptr);
    return bytes;
}

std::string windowsErrorText(unsigned long error) {
    // Codes not listed below fall back to EIO, the generic input/output error.
    int code = EIO;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        code = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        code = EACCES;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        code = EEXIST;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        code = ENOSPC;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        code = ENAMETOOLONG;
        break;
    case ERROR_DIRECTORY:
        code = ENOTDIR;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        code = ENOMEM;
        break;
    case ERROR_INVALID_NAME:
        code = EINVAL;
        break;
    default:
        break;
    }
    return std::strerror(code);
}

void startWinsock() {
    static std::once_flag started;
    // call_once makes concurrent first callers wait until one WSAStartup call, asking for Winsock
    // 2.2, has run.
    std::call_once(started, [] {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

} // namespace korvan::os
