#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvan {

class CProductTarn;

// What a download over Ethernet does to the address the gateway answers at: the network
// side's Ethernet items are written into it, so a manual address other than the one it was
// reached at, or an address from a BOOTP or DHCP server, moves the gateway away from the
// engineer's link once it restarts.
struct AddressChange {
    std::string reachedAt;
    std::string assignMode; // the "Assign IP Mode" value: "Manually Assign", "BOOTP" or "DHCP"
    std::string newAddress; // the project's "IP Address" when assigned manually, else empty
};

// The change a download of `product` makes, or nothing when the gateway keeps the address it
// was reached at (or the project has no Ethernet items, or the address reached is unknown).
// Addresses are compared as IPv4 numbers where both read as such ("127.0.0.01" is 127.0.0.1).
[[nodiscard]] std::optional<AddressChange> addressChangeOnDownload(const CProductTarn& product,
                                                                   std::string_view reachedAt);

// One line naming both addresses, e.g. "After the download the gateway will use the IP
// address 127.0.0.2 of the project; it was reached at 127.0.0.1."
[[nodiscard]] std::string addressChangeNotice(const AddressChange& change);
// The notice and the question whether to download all the same.
[[nodiscard]] std::string addressChangeQuestion(const AddressChange& change);

} // namespace korvan
