// The driver against a real snmpd on loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/errors/errors.h"
#include "drivers/field/snmpclient/snmpclient.h"
#include "drivers/field/snmpclient/tests/snmp_peer.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

constexpr std::string_view kUpTime = "1.3.6.1.2.1.1.3.0";
constexpr std::string_view kSysName = "1.3.6.1.2.1.1.5.0";
constexpr std::string_view kLocation = "1.3.6.1.2.1.1.6.0";

SnmpclientDeviceOptions FastOptions(std::uint16_t port = SnmpPeer::kPort) {
    SnmpclientDeviceOptions options{.port = port, .readTimeout = 200, .retryCount = 2, .scanDelay = 20};
    std::strcpy(options.readCommunity, "tarnel");
    std::strcpy(options.writeCommunity, "goswind");
    return options;
}

class SnmpAgent : public testing::Test {
protected:
    void SetUp() override {
        device_ = SnmpclientCreateDevice(7, peer_.Address(), FastOptions());
        ASSERT_GE(device_, 0);
    }
    void TearDown() override { SnmpclientDeleteDevice(device_); }

    // The records of the given variables, once the driver has polled them.
    std::vector<SnmpVarBind> Poll(std::span<const std::int32_t> numbers) {
        std::vector<SnmpVarBind> binds;
        std::span<std::byte> buffer = polled_;
        std::uint32_t size = 0;
        const bool polled = WaitUntil(
            [&] { return SnmpclientGetData(device_, buffer, size, numbers) == static_cast<int>(numbers.size()); });
        if (!polled) return binds;
        ByteView rest{buffer.data(), size};
        while (!rest.empty() && SnmpParseVarOp(rest, binds.emplace_back())) {
        }
        return binds;
    }

    static std::string Text(const SnmpVarBind& bind) {
        std::array<std::byte, 256> text{};
        std::size_t length = 0;
        std::uint8_t type = 0;
        if (!AsnParseString(bind.value, type, text, length)) return "?";
        return std::string{AsText(std::span{text}.first(length))};
    }

    ScopedVariable retry_{"VELMORA_RETRY_MS", "100"};
    SnmpPeer peer_;
    int device_ = -1;
    std::array<std::byte, 4096> polled_{};  // what the bindings of Poll() point into
};

TEST_F(SnmpAgent, PollsEveryVariableIntoRawBindings) {
    const std::array<std::string_view, 3> oids{kUpTime, kSysName, "1.3.6.1.2.1.1.99.0"};
    std::array<std::int32_t, 3> numbers{};
    ASSERT_EQ(SnmpclientSetVars(device_, oids, numbers), 3);
    EXPECT_EQ(numbers, (std::array<std::int32_t, 3>{1, 2, 3}));

    const std::vector<SnmpVarBind> binds = Poll(std::array<std::int32_t, 2>{2, 1});
    ASSERT_EQ(binds.size(), 2U);
    EXPECT_EQ(binds[0].number, 2);
    EXPECT_EQ(binds[0].type, kAsnOctetString);
    EXPECT_EQ('"' + Text(binds[0]) + '"', peer_.Get(kSysName));
    EXPECT_EQ(binds[1].type, kAsnTimeTicks);
    EXPECT_EQ(SnmpclientGetDeviceState(device_), 1);
    EXPECT_GT(SnmpclientGetDataSize(device_), 0);
}

TEST_F(SnmpAgent, SetIsSeenBySnmpgetAndErrorsComeBackAsStatus) {
    ASSERT_EQ(SnmpclientAddVar(device_, kUpTime), 1);
    ASSERT_FALSE(Poll(std::array<std::int32_t, 1>{1}).empty());

    int status = 99;
    std::array<std::byte, 512> reply{};
    int replyLength = 0;
    ASSERT_GT(SnmpclientSetString(device_, kLocation, "room 7",
                                  {.response = reply, .responseLength = &replyLength, .status = &status}),
              0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(peer_.Get(kLocation), "\"room 7\"");
    ByteView rest{reply.data(), static_cast<std::size_t>(replyLength)};
    SnmpVarBind bind;
    ASSERT_TRUE(SnmpParseVarOp(rest, bind));
    EXPECT_EQ(bind.number, 1);
    EXPECT_EQ(Text(bind), "room 7");

    // sysUpTime cannot be written: version 1 says so with error-status 4 or 2.
    ASSERT_GT(SnmpclientSetTimeticks(device_, kUpTime, 5, {.status = &status}), 0);
    EXPECT_GT(status, 0);
}

TEST_F(SnmpAgent, SilentAgentDropsItsValuesAndFailsCommandsUntilItAnswersAgain) {
    ASSERT_EQ(SnmpclientAddVar(device_, kUpTime), 1);
    ASSERT_FALSE(Poll(std::array<std::int32_t, 1>{1}).empty());

    peer_.Stop();
    ASSERT_TRUE(WaitUntil([&] { return SnmpclientGetDeviceState(device_) == 0; }));
    EXPECT_EQ(SnmpclientGetDataSize(device_), 0);
    int status = 99;
    EXPECT_EQ(SnmpclientSetInteger(device_, kLocation, 1, {.status = &status}), 0);
    EXPECT_EQ(status, -1);

    peer_.Start();
    EXPECT_TRUE(WaitUntil([&] { return SnmpclientGetDeviceState(device_) == 1; }));
    EXPECT_FALSE(Poll(std::array<std::int32_t, 1>{1}).empty());
}

TEST_F(SnmpAgent, NameInUseGivesItsIndexAndListsKeepValuesOfTheOidsThatStay) {
    EXPECT_EQ(SnmpclientCreateDevice(1, peer_.Address(), FastOptions()), device_);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));

    const std::array<std::string_view, 2> first{kSysName, kUpTime};
    std::array<std::int32_t, 2> numbers{};
    ASSERT_EQ(SnmpclientSetVars(device_, first, numbers), 2);
    ASSERT_EQ(Poll(numbers).size(), 2U);

    const std::array<std::string_view, 1> kept{kUpTime};
    ASSERT_EQ(SnmpclientSetVars(device_, kept, numbers), 1);
    const std::vector<SnmpVarBind> binds = Poll(std::array<std::int32_t, 1>{1});
    ASSERT_EQ(binds.size(), 1U);
    EXPECT_EQ(binds[0].type, kAsnTimeTicks) << "number 1 is sysUpTime now";
    EXPECT_EQ(SnmpclientSetVars(device_, std::array<std::string_view, 1>{"1.x"}, numbers), -1);
}

TEST(SnmpAgentValues, VariableThatTheAgentNoLongerHasKeepsNoOldValue) {
    constexpr std::string_view kCharge = "1.3.6.1.4.1.318.1.1.1.2.2.1.0";
    const ScopedVariable retry{"VELMORA_RETRY_MS", "100"};
    const SnmpPeer peer{{.root = "1.3.6.1.4.1.318",
                         .values = R"({"1.3.6.1.4.1.318.1.1.1.2.2.1.0": ["gauge", "95"]})",
                         .persistent = true}};
    const int device = SnmpclientCreateDevice(1, peer.Address(), FastOptions());
    ASSERT_EQ(SnmpclientAddVar(device, kCharge), 1);
    ASSERT_TRUE(WaitUntil([&] { return SnmpclientGetDataSize(device) > 0; }));

    // Version 1 answers a GET of what the agent has not with noSuchName.
    std::ofstream{peer.Folder() / "subtree.json"} << "{}";
    EXPECT_TRUE(WaitUntil([&] { return SnmpclientGetDataSize(device) == 0; }));
    std::array<std::byte, 256> buffer{};
    std::uint32_t size = 0;
    EXPECT_EQ(SnmpclientGetData(device, buffer, size, std::array<std::int32_t, 1>{1}), 0);
    EXPECT_EQ(SnmpclientGetDeviceState(device), 1) << "it answers, with an error";
    SnmpclientDeleteDevice(device);
}

}  // namespace
}  // namespace velmora
