#include "os/SerialPortList.h"

#include "WindowsText.h"

// clang-format off
#include <windows.h>
#include <setupapi.h>
// clang-format on

namespace korvan::os {
namespace {

// The Ports device class (GUID_DEVCLASS_PORTS), spelled out: devguid.h needs initguid.h's
// definitions, which the lean Windows headers leave out.
constexpr GUID portsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

std::string registryText(HKEY key, const wchar_t* name) {
    wchar_t value[256] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return narrow(value);
}

} // namespace

// The present ports of the Ports class: their COM name and the friendly name the Device
// Manager shows ("USB Serial Port (COM3)").
std::vector<SerialPortInfo> listSerialPorts() {
    std::vector<SerialPortInfo> ports;
    HDEVINFO devices = SetupDiGetClassDevsW(&portsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const std::string name = registryText(key, L"PortName");
        RegCloseKey(key);
        if (!name.starts_with("COM"))
            continue;
        wchar_t friendly[256] = {};
        std::string description;
        if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                              reinterpret_cast<BYTE*>(friendly),
                                              sizeof friendly - sizeof(wchar_t), nullptr))
            description = narrow(friendly);
        ports.push_back({name, description});
    }
    SetupDiDestroyDeviceInfoList(devices);
    return ports;
}

} // namespace korvan::os
