#include "platform/os/io/serial_device.h"

#include <gtest/gtest.h>

#include "platform/os/bytes.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

std::string ReadText(const SerialDevice& port, std::size_t count) {
    Bytes data(count);
    data.resize(port.ReadExactly(data, {.deadline = kPatience}).count);
    return std::string{AsText(data)};
}

TEST(SerialDevice, NamesMapToDeviceFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"}, {"com12", "/dev/ttyS11"},    {"COM0", "/dev/COM0"},
        {"COM", "/dev/COM"},    {"ttyUSB0", "/dev/ttyUSB0"}, {"/tmp/port", "/tmp/port"},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(SerialDevicePath(name), path);
}

TEST(SerialDevice, PortIsExclusiveAndTakesOddRatesButNoNonsense) {
    const Pty line;
    const SerialDevice port = SerialDevice::Open(line.Path());
    EXPECT_FALSE(SerialDevice::Open(line.Path()));
    EXPECT_EQ(errno, EBUSY);

    const SerialSettings odd{.baudRate = 14400, .stopBits = 2};
    ASSERT_TRUE(port.Configure(odd));
    EXPECT_EQ(port.Settings(), odd);
    EXPECT_TRUE(port.Configure({.dataBits = 7, .parity = SerialParity::Mark}) && port.SetDtr(true));
    EXPECT_FALSE(port.Configure({.baudRate = 0}));
    EXPECT_FALSE(port.Configure({.dataBits = 9}));
    EXPECT_FALSE(port.Configure({.parity = SerialParity{'X'}}));
    EXPECT_EQ(errno, EINVAL);
}

TEST(SerialDevice, ControlCharactersCrossACableUnchanged) {
    const PtyCable cable;
    const SerialDevice a = SerialDevice::Open(cable.PathA());
    const SerialDevice b = SerialDevice::Open(cable.PathB());
    const std::string frame{"\0\r\n\x03\x11\x13\x7F\xFF", 8};
    ASSERT_TRUE(a.WriteAll(AsBytes(frame), {}).Ok());
    EXPECT_EQ(a.Drain({.deadline = kPatience}), IoStatus::Ok);
    EXPECT_EQ(ReadText(b, frame.size()), frame);
}

TEST(SerialDevice, PurgeDropsStaleInputAndAnUnpluggedPortFails) {
    std::optional<ScriptedPty> modem{std::in_place};
    modem->On("AT\r", "OK");
    const SerialDevice port = SerialDevice::Open(modem->Path());
    modem->Send("RING");
    ASSERT_TRUE(WaitUntil([&] { return port.BytesWaiting() == 4; }));
    ASSERT_TRUE(port.PurgeInput());
    ASSERT_TRUE(port.WriteAll(AsBytes("?AT\rAT\r"), {}).Ok());
    EXPECT_EQ(ReadText(port, 4), "OKOK");
    EXPECT_EQ(modem->TimesReceived(AsBytes("AT\r")), 2U);

    modem.reset();
    Bytes buffer(1);
    const IoStatus status = port.ReadSome(buffer, {.deadline = kPatience}).status;
    EXPECT_TRUE(status == IoStatus::Closed || status == IoStatus::Error);
}

}  // namespace
}  // namespace velmora
