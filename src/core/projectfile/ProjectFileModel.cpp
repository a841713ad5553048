/*
 * Reads just enough of a project document to judge which gateway model it was made for, before
 * anything is loaded. It finds the network side's protocol mode and which of channels 1 to 3 have
 * an element. It then maps those facts to a suggested model and lists the channels a chosen model
 * cannot hold.
 */
#include "projectfile/ProjectFileModel.h"

#include "base/Decimal.h"
#include "model/CProfilebus.h"
#include "projectfile/ProjectXmlDocument.h"

#include <string_view>
#include <tinyxml2.h>

namespace korvan {
namespace {

using tinyxml2::XMLElement;

// Channels are looked for as "Channel1" to "Channel3" only, so an element with a higher number is
// never reported.
constexpr int highestChannelNumber = 3;

// Gives an empty view for a null element or a missing Value attribute, so callers can compare the
// result without checking for null first.
std::string_view valueOf(const XMLElement* element) {
    const char* value = element != nullptr ? element->Attribute("Value") : nullptr;
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Returns the first child in document order whose Value matches exactly, or null when the parent
// is null or nothing matches.
const XMLElement* childWithValue(const XMLElement* parent, std::string_view value) {
    for (const XMLElement* child = parent != nullptr ? parent->FirstChildElement() : nullptr;
         child != nullptr; child = child->NextSiblingElement())
        if (valueOf(child) == value)
            return child;
    return nullptr;
}

// As the network side's reading: the mode follows the protocol element, and is read only
// once its three item lists were all found.
std::optional<int> protocolModeOf(const XMLElement& root) {
    const XMLElement* networkSide = childWithValue(&root, "Profibus");
    const XMLElement* protocol = networkSide != nullptr ? networkSide->FirstChildElement() : nullptr;
    if (protocol == nullptr)
        return std::nullopt;
    for (const char* list : {"ModbusSlaveModeItemList", "CommonModeItemList", "EthernetModeItemList"})
        if (childWithValue(protocol, list) == nullptr)
            return std::nullopt;
    // The mode is the protocol element's next sibling, not one of its children.
    const XMLElement* mode = protocol->NextSiblingElement();
    if (mode == nullptr)
        return std::nullopt;
    return decimalValue(valueOf(mode));
}

} // namespace

ProjectFileFacts readProjectFileFacts(const std::string& path) {
    ProjectFileFacts facts;
    tinyxml2::XMLDocument document;
    const ProjectDocumentRead read = readProjectDocument(path, document);
    facts.status = read.status;
    facts.message = read.message;
    // A file that could not be read, or has no root, keeps the read's status and message and
    // reports no mode and no channels.
    if (read.root == nullptr)
        return facts;
    facts.protocolMode = protocolModeOf(*read.root);
    for (int number = 1; number <= highestChannelNumber; ++number)
        if (childWithValue(read.root, "Channel" + std::to_string(number)) != nullptr)
            facts.channels.push_back(number);
    return facts;
}

// Serial slave or user configuration mode gives the RTU model whatever channels exist. TCP mode
// gives the three-channel TCP model as soon as any channel above 1 is present: channels {1, 2}
// give Vela3hTcp, while {1} or none give Vela1hTcp. Any other mode, no mode, or facts that are not
// a project suggest no model.
std::optional<GatewayModel> inferredModel(const ProjectFileFacts& facts) {
    if (!facts.isProject() || !facts.protocolMode)
        return std::nullopt;
    if (*facts.protocolMode == ModbusSlaveMode || *facts.protocolMode == UserConfigMode)
        return GatewayModel::Vela3hRtu;
    if (*facts.protocolMode != ModbusTcpMode)
        return std::nullopt;
    for (const int channel : facts.channels)
        if (channel > 1)
            return GatewayModel::Vela3hTcp;
    return GatewayModel::Vela1hTcp;
}

// Keeps the channel numbers above the model's channel total, in the order they were found;
// channels {1, 2, 3} with a total of 1 give {2, 3}.
std::vector<int> channelsBeyondModel(const ProjectFileFacts& facts, GatewayModel model) {
    std::vector<int> beyond;
    for (const int channel : facts.channels)
        if (channel > channelTotal(model))
            beyond.push_back(channel);
    return beyond;
}

} // namespace korvan
