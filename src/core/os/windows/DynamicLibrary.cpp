#include "os/DynamicLibrary.h"

#include "WindowsText.h"

#include <cstring>
#include <windows.h>

namespace korvan::os {

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& path) {
    // Only the file named: its own folder is searched for what it needs, not the current one.
    HMODULE handle = LoadLibraryExW(widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle == nullptr)
        return nullptr;
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(reinterpret_cast<void*>(handle)));
}

DynamicLibrary::~DynamicLibrary() {
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
}

DynamicLibrary::Function DynamicLibrary::function(const char* name) const {
    FARPROC symbol = GetProcAddress(reinterpret_cast<HMODULE>(handle_), name);
    Function found = nullptr;
    static_assert(sizeof found == sizeof symbol);
    std::memcpy(&found, &symbol, sizeof found);
    return found;
}

} // namespace korvan::os
