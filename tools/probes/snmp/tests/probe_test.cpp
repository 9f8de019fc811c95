#include <gmock/gmock.h>

#include "drivers/field/snmpclient/tests/snmp_peer.h"

namespace velmora {
namespace {

struct Probe : ChildProcess {
    Probe() : ChildProcess{{"snmpprobe"}} {}

    testing::AssertionResult Shows(std::string_view keys, std::string_view text) const {
        WriteInput(keys);
        if (WaitForOutput(text)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << text << "\" in\n" << Output() << Errors();
    }
};

TEST(SnmpProbe, ListsPrintsAndSetsOidsOfAnAgent) {
    const SnmpPeer agent{{.root = "1.3.6.1.4.1.318",
                          .values = R"({"1.3.6.1.4.1.318.1.1.1.2.2.1.0": ["gauge", "95"],)"
                                    R"( "1.3.6.1.4.1.318.1.1.1.6.2.1.0": ["integer", "1"]})"}};
    const Probe probe;
    ASSERT_TRUE(probe.Shows("\n16161\n", "Line 127.0.0.1 is opened\n"));
    EXPECT_TRUE(probe.Shows("p", "No OIDs\n"));
    EXPECT_TRUE(probe.Shows("u\n", "Invalid OID\n"));
    EXPECT_TRUE(probe.Shows("u1.3.6.1.4.1.318.1.1.1.2.2.1.0\nu1.3.6.1.2.1.1.5.0\np",
                            "OID 1: 1.3.6.1.4.1.318.1.1.1.2.2.1.0\nOID 2: 1.3.6.1.2.1.1.5.0\n"));
    EXPECT_TRUE(WaitUntil([&] {
        probe.WriteInput("d");
        return probe.WaitForOutput("Value Type: ASN_GAUGE\nValue: 95\n", std::chrono::milliseconds{100});
    })) << probe.Output();
    EXPECT_TRUE(probe.Shows("U3\n", "OID 3 does not exist\n"));
    EXPECT_TRUE(probe.Shows("U1\np", "OID 1: 1.3.6.1.2.1.1.5.0\n"));
    EXPECT_TRUE(probe.Shows("s1.3.6.1.4.1.318.1.1.1.6.2.1.0\n5\n", "Invalid OID value type\n"));
    EXPECT_TRUE(probe.Shows("s1.3.6.1.4.1.318.1.1.1.6.2.1.0\n2\n2\n", "Error code: 0\n"));
    EXPECT_EQ(agent.Get("1.3.6.1.4.1.318.1.1.1.6.2.1.0"), "2");
    EXPECT_TRUE(probe.Shows("q", "Line 127.0.0.1 closed\n"));
    EXPECT_EQ(probe.Wait(), 0);
}

TEST(SnmpProbe, PrintsUnsignedValuesTakesALeadingDotAndTellsAnAgentsError) {
    const SnmpPeer agent{
        {.root = "1.3.6.1.4.1.318", .values = R"({"1.3.6.1.4.1.318.1.1.1.9.0": ["counter", "4000000000"]})"}};
    const Probe probe;
    ASSERT_TRUE(probe.Shows("\n16161\n", "Line 127.0.0.1 is opened\n"));
    probe.WriteInput("u.1.3.6.1.4.1.318.1.1.1.9.0\nu1.3.6.1.4.1.318.1.1.1.9.7\n");
    EXPECT_TRUE(WaitUntil([&] {
        probe.WriteInput("d");
        return probe.WaitForOutput("Value Type: ASN_COUNTER\nValue: 4000000000\n", std::chrono::milliseconds{100});
    })) << probe.Output();
    EXPECT_TRUE(probe.Shows("", "OID 2: No data for variable 2\n"));
    EXPECT_THAT(probe.Output(),
                testing::HasSubstr("Response error status 2 (noSuchName), OID 1.3.6.1.4.1.318.1.1.1.9.7"));
    EXPECT_THAT(probe.Output(), testing::Not(testing::HasSubstr("Value: NULL")));
    EXPECT_TRUE(probe.Shows("q", "Line 127.0.0.1 closed\n"));
}

// snmpd sends no Counter64 to a manager of the first version; this agent of ours does.
TEST(SnmpProbe, PrintsBothHalvesOfACounter64Unsigned) {
    const ChildProcess agent{{"python3", SNMP_WIDE_AGENT, "17179869187000000000"}};
    ASSERT_TRUE(agent.WaitForOutput("\n"));
    const std::string port = agent.Output().substr(agent.Output().find(' ') + 1);
    const Probe probe;
    ASSERT_TRUE(probe.Shows("\n" + port, "Line 127.0.0.1 is opened\n"));
    probe.WriteInput("u1.3.6.1.2.1.31.1.1.1.6.1\n");
    EXPECT_TRUE(WaitUntil([&] {
        probe.WriteInput("d");
        return probe.WaitForOutput("Value Type: ASN_COUNTER64\nValue Lo: 3000000000\nValue Hi: 4000000000\n",
                                   std::chrono::milliseconds{100});
    })) << probe.Output();
    EXPECT_TRUE(probe.Shows("q", "Line 127.0.0.1 closed\n"));
}

}  // namespace
}  // namespace velmora
