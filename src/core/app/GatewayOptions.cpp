/*
 * Turns command-line words into GatewayOptions, one option at a time. readGatewayOption recognises
 * the four gateway words, checks that a value follows, moves the index onto it and hands the pair
 * to readValue. Port texts go through parsePort whether they come from --gateway, --mgmt-port or
 * readPortValue. Every reader answers an error text, empty when the value was taken.
 * gatewayOptionsConflict is meant for after all words are read, since the clashes it finds span
 * several options.
 */
#include "app/GatewayOptions.h"

#include <charconv>

namespace korvan {
namespace {

// from_chars must consume the whole text, so "80x", an empty text and a leading '+' all fail, as
// do 0 and anything above 65535.
std::optional<std::uint16_t> parsePort(const std::string& text) {
    unsigned value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string notAPort(const std::string& text) {
    return "'" + text + "' is not a port number (1-65535)";
}

std::string readEndpoint(const std::string& text, GatewayOptions& options) {
    // "::1" would otherwise read as the host ":" and the port 1.
    if (text.find(':') != text.rfind(':') || text.starts_with('['))
        return "--gateway '" + text +
               "': IPv6 addresses are not supported; give an IPv4 address or a host name";
    GatewayEndpoint endpoint;
    const auto colon = text.rfind(':');
    endpoint.host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string portText = text.substr(colon + 1);
        const auto port = parsePort(portText);
        if (!port)
            return notAPort(portText);
        endpoint.port = *port;
    }
    if (endpoint.host.empty())
        return "--gateway needs a host";
    options.gateway = endpoint;
    return {};
}

// Any option other than the first three lands in the serial branch, so only the four words
// readGatewayOption accepts may reach here. An unknown model also clears an earlier --model.
std::string readValue(const std::string& option, const std::string& value, GatewayOptions& options) {
    if (option == "--model") {
        options.model = parseModelName(value);
        if (!options.model)
            return "unknown model '" + value + "' (vela-1h-tcp, vela-3h-tcp or vela-3h-rtu)";
        return {};
    }
    if (option == "--gateway")
        return readEndpoint(value, options);
    if (option == "--mgmt-port") {
        const auto port = parsePort(value);
        if (!port)
            return notAPort(value);
        options.managementPort = *port;
        return {};
    }
    options.serialDevice = value;
    return {};
}

} // namespace

GatewayOptionRead readGatewayOption(const std::vector<std::string>& words, std::size_t& index,
                                    GatewayOptions& options) {
    // A word that is not one of the four leaves index untouched and matched false. A missing value
    // reports matched with an error and leaves index on the option.
    const std::string& word = words.at(index);
    if (word != "--model" && word != "--gateway" && word != "--mgmt-port" && word != "--serial")
        return {};
    if (index + 1 >= words.size())
        return {true, word + " needs a value"};
    ++index;
    return {true, readValue(word, words[index], options)};
}

std::string readPortValue(const std::vector<std::string>& words, std::size_t& index,
                          std::optional<std::uint16_t>& port) {
    if (index + 1 >= words.size())
        return words[index] + " needs a value";
    const std::string& value = words[++index];
    port = parsePort(value);
    return port ? std::string() : notAPort(value);
}

// The transport clash is checked first and needs no model; the model fit is judged only once a
// model was given.
std::string gatewayOptionsConflict(const GatewayOptions& options) {
    if (options.gateway && options.serialDevice)
        return "--gateway and --serial exclude each other";
    if (!options.model)
        return {};
    const std::string name(modelName(*options.model));
    if (isTcpModel(*options.model) && options.serialDevice)
        return name + " is reached over Ethernet, not --serial";
    if (!isTcpModel(*options.model) && options.gateway)
        return name + " is reached over a serial line, not --gateway";
    return {};
}

} // namespace korvan
