#include "mapping/RegisterMap.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "plc/PlcScanner.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;

void addCommand(CProductTarn& product, COrlaNode& node, int number, int receiveStart, int receiveLength) {
    COrlaCommand* command = node.addHartCommand(product.registries(), static_cast<unsigned>(number));
    command->setItemInt(SendMemoryStart, 3000);
    command->setItemInt(SendLengthBytes, 0);
    command->setItemInt(ReceiveMemoryStart, receiveStart);
    command->setItemInt(ReceiveLengthBytes, receiveLength);
}

// Memory 10-14 command 1 (unit code, then the PV from the low byte of register 5), 15-16
// command 2 (sharing register 7 with command 1), 16 command 3 as well (register 8 twice).
TEST(PlcValueWarning, NamesLowByteStartsSharedAndDoubleUsedRegisters) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    COrlaNode& node = *product.channel(0)->addNode();
    addCommand(product, node, 1, 10, 5);
    addCommand(product, node, 2, 15, 2);
    addCommand(product, node, 3, 16, 1);
    const RegisterMap map = buildRegisterMap(product);
    const auto warningOf = [&](int address) {
        for (std::size_t i = 0; i < map.values.size(); ++i)
            if (map.values[i].address == address && map.values[i].memory == RegisterMapValue::Memory::Receive)
                return plcValueWarning(map, i);
        ADD_FAILURE() << "no value at " << address;
        return std::string();
    };
    EXPECT_EQ(warningOf(10), "");
    EXPECT_EQ(warningOf(11), "starts on a low byte: read registers 5-7 and shift its bytes; "
                             "register 7 holds data of two commands");
    EXPECT_EQ(warningOf(15), "starts on a low byte: read registers 7-8 and shift its bytes; "
                             "register 7 holds data of two commands; register 8 is used twice");
}

} // namespace
} // namespace korvan
