/*
 * Tests two helpers of the PLC scanner: plcValueWarning, which describes the register trouble of
 * one received value in the map that buildRegisterMap makes from a product, and rtuSettingsOf,
 * which turns the network bus's slave items into Modbus RTU line settings. Each test builds a
 * product for a gateway model, edits its model objects, and checks the derived text or settings.
 */
#include "mapping/RegisterMap.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CProfilebus.h"
#include "model/CommandItems.h"
#include "plc/PlcScanner.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;

// Adds a HART command with the given number and puts its received bytes at receiveStart for
// receiveLength bytes. The send side is always memory 3000 with zero length, so the commands
// differ only in where their received data lands.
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
    // Returns the warning of the receive-memory value at this address. An address with no such
    // value records a failure and gives an empty string, which would otherwise read as "no
    // warning".
    const auto warningOf = [&](int address) {
        for (std::size_t i = 0; i < map.values.size(); ++i)
            if (map.values[i].address == address && map.values[i].memory == RegisterMapValue::Memory::Receive)
                return plcValueWarning(map, i);
        ADD_FAILURE() << "no value at " << address;
        return std::string();
    };
    // Two bytes make a register, so memory 10 is the high byte of register 5 and needs no warning.
    // The value at 11 spans bytes 11-14, which is registers 5-7, and byte 15 of command 2 is also
    // in register 7. The value at 15 spans bytes 15-16, which is registers 7-8, and command 3's
    // byte 16 puts register 8 in use twice.
    EXPECT_EQ(warningOf(10), "");
    EXPECT_EQ(warningOf(11), "starts on a low byte: read registers 5-7 and shift its bytes; "
                             "register 7 holds data of two commands");
    EXPECT_EQ(warningOf(15), "starts on a low byte: read registers 7-8 and shift its bytes; "
                             "register 7 holds data of two commands; register 8 is used twice");
}

// Modbus RTU reads the line as the network side's "Modbus Slave" settings configure it.
TEST(RtuSettings, ComeFromTheFieldbusSlaveSettings) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hRtu);
    // Defaults of a freshly built RTU product; the device path is passed through unchanged.
    const os::ModbusRtuSettings defaults = rtuSettingsOf(product.networkBus(), "/dev/ttyUSB0");
    EXPECT_EQ(defaults.device, "/dev/ttyUSB0");
    EXPECT_EQ(defaults.baud, 19200);
    EXPECT_EQ(defaults.parity, 'N');
    EXPECT_EQ(defaults.dataBits, 8);
    EXPECT_EQ(defaults.stopBits, 1);
    EXPECT_EQ(defaults.slaveAddress, 1);

    // Slave items hold text. rtuSettingsOf parses the baud rate, stop bits and address as numbers
    // and maps the parity names "Even" and "Odd" to 'E' and 'O'.
    PtrList<COrlaItem>& items = product.networkBus().slaveItems();
    items.at(slave_item::Baudrate)->setValue("9600");
    items.at(slave_item::Parity)->setValue("Even");
    items.at(slave_item::StopBits)->setValue("2");
    items.at(slave_item::SlaveAddress)->setValue("17");
    const os::ModbusRtuSettings changed = rtuSettingsOf(product.networkBus(), "/dev/ttyUSB0");
    EXPECT_EQ(changed.baud, 9600);
    EXPECT_EQ(changed.parity, 'E');
    EXPECT_EQ(changed.stopBits, 2);
    EXPECT_EQ(changed.slaveAddress, 17);
    items.at(slave_item::Parity)->setValue("Odd");
    // The items are read again on each call, so the later parity change shows even with an empty
    // device path.
    EXPECT_EQ(rtuSettingsOf(product.networkBus(), "").parity, 'O');
}

} // namespace
} // namespace korvan
