/*
 * Lists IPv4 addresses as dotted text for adapters that are up, stopping at limit entries.
 * Loopback adapters are skipped, and so is any address starting with 127. Winsock is started
 * before the adapter list is fetched, and any failure to fetch gives an empty list.
 */
#include "os/LocalAddresses.h"

#include "WindowsText.h"

#include <vector>

// Winsock before the adapter functions, which use its types.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

namespace korvan::os {

std::vector<std::string> localIpv4Addresses(std::size_t limit) {
    std::vector<std::string> addresses;
    startWinsock();
    // Starts at 16 KiB; an overflow that remains after three tries is not NO_ERROR and gives an
    // empty list.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the two calls: asked again with the size it reports.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
            reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR)
        return addresses;
    for (const auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
         adapter != nullptr && addresses.size() < limit; adapter = adapter->Next) {
        if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK || adapter->OperStatus != IfOperStatusUp)
            continue;
        for (const auto* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr && addresses.size() < limit; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET)
                continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
            if ((ntohl(ipv4->sin_addr.s_addr) >> 24) == 127)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr)
                addresses.emplace_back(text);
        }
    }
    return addresses;
}

} // namespace korvan::os
