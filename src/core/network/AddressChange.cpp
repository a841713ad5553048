/*
 * Decides whether downloading the project will move the gateway off the address it was reached at,
 * and words that for the user. addressChangeOnDownload looks up the network bus's Ethernet items
 * by name. It returns a change for either server-assigned mode, and otherwise compares the
 * project's manual address with the reached one. The notice and question functions only format the
 * resulting record.
 */
#include "network/AddressChange.h"

#include "model/COrlaItem.h"
#include "model/CProductTarn.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace korvan {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Four decimal parts of 0-255 each, or nothing.
std::optional<std::uint32_t> ipv4Value(std::string_view text) {
    std::uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos || dot == 0 || dot > 3)
            return std::nullopt;
        unsigned number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + dot, number);
        if (error != std::errc{} || end != text.data() + dot || number > 255)
            return std::nullopt;
        value = value << 8U | number;
        text.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return value;
}

// When either text does not read as IPv4, the two texts must match exactly.
bool sameAddress(std::string_view a, std::string_view b) {
    const auto first = ipv4Value(a);
    const auto second = ipv4Value(b);
    if (first && second)
        return *first == *second;
    return a == b;
}

const COrlaItem* ethernetItem(const CProductTarn& product, std::string_view name) {
    for (const COrlaItem* item : product.networkBus().ethernetItems())
        if (item != nullptr && item->name() == name)
            return item;
    return nullptr;
}

} // namespace

std::optional<AddressChange> addressChangeOnDownload(const CProductTarn& product,
                                                     std::string_view reachedAt) {
    reachedAt = trimmed(reachedAt);
    const COrlaItem* mode = ethernetItem(product, "Assign IP Mode");
    if (reachedAt.empty() || mode == nullptr)
        return std::nullopt;
    AddressChange change{std::string(reachedAt), mode->value(), {}};
    // A server-assigned mode is reported whatever the manual address says, with newAddress left
    // empty. Any other mode value goes on to the manual comparison.
    if (mode->value() == "BOOTP" || mode->value() == "DHCP")
        return change;
    const COrlaItem* address = ethernetItem(product, "IP Address");
    // There is no change when the project has no "IP Address" item or names the address already
    // reached.
    if (address == nullptr || sameAddress(trimmed(address->value()), reachedAt))
        return std::nullopt;
    change.newAddress = std::string(trimmed(address->value()));
    return change;
}

std::string addressChangeNotice(const AddressChange& change) {
    // The wording is chosen by an empty newAddress, which addressChangeOnDownload leaves empty
    // only for BOOTP and DHCP.
    if (change.newAddress.empty())
        return "After the download the gateway will get its IP address from a " + change.assignMode +
               " server (Assign IP Mode " + change.assignMode + "); it was reached at " + change.reachedAt +
               ".";
    return "After the download the gateway will use the IP address " + change.newAddress +
           " of the project; it was reached at " + change.reachedAt + ".";
}

std::string addressChangeQuestion(const AddressChange& change) {
    return addressChangeNotice(change) + "\nDo you want to continue downloading?";
}

} // namespace korvan
