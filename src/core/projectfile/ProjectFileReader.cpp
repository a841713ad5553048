/*
 * Reads a parsed project document into new items, nodes and commands, creating each through the
 * registries, and fills the channel and network-side objects it is given. Each reader walks
 * siblings by position and stops at the first element it needs that is missing, so later fields
 * keep their defaults. Command items are filled by fixed place, padded to the full item total, and
 * any further elements become segment records. The first command whose item list falls short is
 * described in damage_, which the caller checks before taking the objects over; first-generation
 * files also set a flag the caller reads back.
 */
#include "projectfile/ProjectFileReader.h"

#include "base/Decimal.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProfilebus.h"
#include "model/CommandItems.h"
#include "model/ObjectRegistries.h"
#include "projectfile/OldTexts.h"

#include <tinyxml2.h>

namespace korvan {
namespace {

using tinyxml2::XMLElement;

// Gives an empty view for a null element or a missing Value attribute, so the lookups below never
// need their own null checks.
std::string_view valueOf(const XMLElement* element) {
    if (element == nullptr)
        return {};
    const char* value = element->Attribute("Value");
    return value ? std::string_view(value) : std::string_view();
}

int decimalOf(const XMLElement* element) {
    return decimalValue(valueOf(element));
}

// The fields the model holds unsigned (kind, command type and number, node address) keep
// their 32 bits: older files wrote them unsigned, so a negative value comes back either as
// "-5" or as "4294967291", and both are the same pattern.
std::uint32_t patternOf(const XMLElement* element) {
    return decimalPattern32(valueOf(element));
}

// Both steps accept null and return null, so chains such as firstChild(firstChild(x)) yield null
// at the first missing level.
const XMLElement* firstChild(const XMLElement* element) {
    return element ? element->FirstChildElement() : nullptr;
}

const XMLElement* next(const XMLElement* element) {
    return element ? element->NextSiblingElement() : nullptr;
}

// Returns the first child whose Value matches exactly, or null for a null parent or no match.
const XMLElement* childWithValue(const XMLElement* parent, std::string_view value) {
    for (const XMLElement* child = firstChild(parent); child != nullptr; child = next(child))
        if (valueOf(child) == value)
            return child;
    return nullptr;
}

} // namespace

ProjectFileReader::ProjectFileReader(ObjectRegistries& registries, std::string fileVersion)
    : registries_(registries), fileVersion_(std::move(fileVersion)) {}

std::string ProjectFileReader::versionOf(const XMLElement& root) {
    const XMLElement* field = firstChild(firstChild(&root));
    // Four steps past the first field reach the fifth; a root with fewer children gives an empty
    // version.
    for (int i = 0; i < 4 && field != nullptr; ++i)
        field = next(field);
    return std::string(valueOf(field));
}

// The item is created before any field is read, so an element with no children still gives an item
// that has only its name. Help, value, kind and enabled are each read only when every earlier
// field exists, and kind and enabled are also copied into their saved counterparts.
COrlaItem* ProjectFileReader::readItem(const XMLElement& element) {
    COrlaItem* item = registries_.createItem();
    item->setName(currentItemName(valueOf(&element)));
    const XMLElement* help = firstChild(&element);
    if (help == nullptr)
        return item;
    item->setHelp(valueOf(help));
    const XMLElement* value = next(help);
    if (value == nullptr)
        return item;
    item->setValue(currentItemValue(valueOf(value)));
    const XMLElement* kind = next(value);
    if (kind == nullptr)
        return item;
    item->setKind(patternOf(kind));
    item->setSavedKind(item->kind());
    const XMLElement* enabled = next(kind);
    if (enabled == nullptr)
        return item;
    item->setEnabled(decimalOf(enabled));
    item->setSavedEnabled(item->enabled());
    // Choices are found by Value anywhere among the item's children, and only once the enabled
    // field was present; each one passes through currentItemValue as the value does.
    if (const XMLElement* combo = childWithValue(&element, "Combo"))
        for (const XMLElement* choice = firstChild(combo); choice != nullptr; choice = next(choice))
            item->addChoice(currentItemValue(valueOf(choice)));
    return item;
}

// Reads six fields in order. Enable and swap are true only for exactly "1", while address, offset,
// enable count and length are kept as text; the first missing field leaves the rest of the record
// as it was.
void ProjectFileReader::readSegment(const XMLElement& element, COrlaItem& record) {
    const XMLElement* field = firstChild(&element);
    if (field == nullptr)
        return;
    record.setSegmentEnabled(valueOf(field) == "1");
    if ((field = next(field)) == nullptr)
        return;
    record.setSegmentSwap(valueOf(field) == "1");
    if ((field = next(field)) == nullptr)
        return;
    record.setSegmentAddress(valueOf(field));
    if ((field = next(field)) == nullptr)
        return;
    record.setSegmentOffset(valueOf(field));
    if ((field = next(field)) == nullptr)
        return;
    record.setSegmentEnableCount(valueOf(field));
    if ((field = next(field)) == nullptr)
        return;
    record.setSegmentLength(valueOf(field));
}

void ProjectFileReader::readCommandItems(const XMLElement& itemList, unsigned hartCommand,
                                         COrlaCommand& command) {
    if (fileVersion_ == "1.0.0.0") {
        // The first generation has no configuration mode: every command is Basic.
        readFirstGeneration_ = true;
        // It is added before any listed item, so the file's first item lands in the place after
        // it.
        command.addItem(registries_.createItem(basicCommandItemSpec(command_item::ConfigurationMode)));
    }
    const bool withoutRequestData = command_item::carriesNoRequestData(hartCommand);
    std::size_t nextSegment = 0;
    for (const XMLElement* child = firstChild(&itemList); child != nullptr; child = next(child)) {
        // Elements fill the basic items until BasicItemCount are held, and every later element is
        // read as a segment record. A list with fewer elements is never padded, which readNode
        // then reports as damage.
        if (command.items().size() < command_item::BasicItemCount) {
            COrlaItem* item = readItem(*child);
            // The send length goes by its place in the list, as everything that reads the
            // command later (mapping, download, upload) takes it: whatever the item is named.
            const std::size_t position = command.items().size();
            // For such a command the byte send length is forced to 0 and disabled, saved state
            // included. The word send length is only set to 0 and keeps its enabled flag.
            if (withoutRequestData && position == command_item::SendLengthBytes) {
                item->setValue("0");
                item->setEnabled(0);
                item->setSavedEnabled(0);
            } else if (withoutRequestData && position == command_item::SendLengthWords) {
                item->setValue("0");
            }
            command.addItem(item);
            // Once the last basic item is added, empty items pad the command to ItemTotal so its
            // segment records exist. An advanced command gets a length of "1" on its first record,
            // which a segment element read next can overwrite.
            if (command.items().size() == command_item::BasicItemCount) {
                while (command.items().size() < command_item::ItemTotal)
                    command.addItem(registries_.createItem());
                if (command.isAdvanced())
                    command.segmentRecord(0)->setSegmentLength("1");
            }
            continue;
        }
        // Segments beyond the command's 26 records have nowhere to go and are passed over.
        if (COrlaItem* record = command.segmentRecord(nextSegment++))
            readSegment(*child, *record);
    }
}

// The node's name is the element's Value, and the first item inside its first child is the slave
// address item. Each CommandList entry becomes a command, but an entry without an ItemList child
// ends the read at once, so the node keeps its defaults for address, command count and device tag.
COrlaNode* ProjectFileReader::readNode(const XMLElement& element) {
    COrlaNode* node = registries_.nodes().create();
    node->setNodeName(valueOf(&element));
    if (const XMLElement* slaveAddress = firstChild(&element);
        const XMLElement* item = firstChild(slaveAddress))
        node->addItem(readItem(*item));
    const XMLElement* commandList = childWithValue(&element, "CommandList");
    for (const XMLElement* entry = firstChild(commandList); entry != nullptr; entry = next(entry)) {
        const XMLElement* itemList = childWithValue(entry, "ItemList");
        if (itemList == nullptr)
            return node;
        // The HART command number is the element after ItemList. It is read first because it
        // decides the send-length handling, but it is set on the command only after the items.
        const std::uint32_t hartCommand = patternOf(next(itemList));
        COrlaCommand* command = registries_.commands().create();
        command->setCommandName(valueOf(entry));
        command->setCommandType(patternOf(firstChild(entry)));
        readCommandItems(*itemList, hartCommand, *command);
        command->setCommandNumber(hartCommand);
        // Every part of the program finds a command's items by their place: a list cut short
        // would shift them, so the file is refused instead of read into the wrong places.
        if (command->items().size() < command_item::BasicItemCount && damage_.empty())
            damage_ = "the command \"" + command->commandName() + "\" of \"" + node->nodeName() +
                      "\" lists " + std::to_string(command->items().size()) + " of its " +
                      std::to_string(command_item::BasicItemCount) + " items";
        // Only the first short command is described, and the command is still attached; the caller
        // refuses the whole file whenever damage is set.
        node->attachCommand(command);
    }
    // Address, stored command count and device tag follow CommandList in that order. Without a
    // CommandList this is null and all three keep their defaults.
    const XMLElement* nodeId = next(commandList);
    if (nodeId == nullptr)
        return node;
    node->setAddress(patternOf(nodeId));
    const XMLElement* count = next(nodeId);
    if (count == nullptr)
        return node;
    node->setStoredCommandCount(decimalOf(count));
    // The device tag is the one field taken only when the element's tag matches, not by its place
    // alone.
    if (const XMLElement* tag = next(count); tag != nullptr && std::string_view(tag->Name()) == "DeviceTag")
        node->setDeviceTag(valueOf(tag));
    return node;
}

// The channel's first child is the protocol element, followed by the mode and then the item list.
// Nodes come from the protocol element's first two children: point-to-point first, then
// multi-drop.
void ProjectFileReader::readChannel(const XMLElement& root, CHartbus& channel) {
    const XMLElement* element = childWithValue(&root, channel.busName());
    const XMLElement* protocol = firstChild(element);
    if (protocol == nullptr)
        return;
    const XMLElement* mode = next(protocol);
    if (mode == nullptr)
        return;
    channel.setMode(decimalOf(mode));
    const XMLElement* items = next(mode);
    if (items == nullptr)
        return;
    for (const XMLElement* child = firstChild(items); child != nullptr; child = next(child))
        channel.addItem(readItem(*child));
    const XMLElement* pointToPoint = firstChild(protocol);
    if (pointToPoint == nullptr)
        return;
    for (const XMLElement* child = firstChild(pointToPoint); child != nullptr; child = next(child))
        if (COrlaNode* node = readNode(*child); node->address() == 0)
            channel.appendPointToPointNode(node);
    // A missing multi-drop list gives null through next and firstChild, so this loop does not run.
    for (const XMLElement* child = firstChild(next(pointToPoint)); child != nullptr; child = next(child))
        if (COrlaNode* node = readNode(*child); node->address() != 0)
            channel.appendMultiDropNode(node);
}

// The three lists are cleared before any lookup, so a document without the network-side element
// leaves them empty.
void ProjectFileReader::readNetworkSide(const XMLElement& root, CProfilebus& bus) {
    bus.slaveItems().clear();
    bus.universalItems().clear();
    bus.ethernetItems().clear();
    const XMLElement* protocol = firstChild(childWithValue(&root, "Profibus"));
    if (protocol == nullptr)
        return;
    const std::pair<std::string_view, PtrList<COrlaItem>*> lists[] = {
        {"ModbusSlaveModeItemList", &bus.slaveItems()},
        {"CommonModeItemList", &bus.universalItems()},
        {"EthernetModeItemList", &bus.ethernetItems()},
    };
    for (const auto& [value, list] : lists) {
        const XMLElement* element = childWithValue(protocol, value);
        // A missing list stops the read here. The lists before it stay filled, the later ones stay
        // empty, and the mode is not read, which is the same rule protocolModeOf follows.
        if (element == nullptr)
            return;
        for (const XMLElement* child = firstChild(element); child != nullptr; child = next(child))
            list->append(readItem(*child));
    }
    // Without a mode element the bus keeps the mode it already had.
    if (const XMLElement* mode = next(protocol))
        bus.setMode(decimalOf(mode));
}

} // namespace korvan
