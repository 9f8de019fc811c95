#include <gmock/gmock.h>

#include <filesystem>

#include "drivers/field/sms/tests/scripted_modem.h"

namespace velmora {
namespace {

struct Probe : ChildProcess {
    Probe() : ChildProcess{{"smsprobe"}, {.environment = {"VELMORA_RETRY_MS=50"}}} {}

    testing::AssertionResult Shows(std::string_view keys, std::string_view text) const {
        WriteInput(keys);
        if (WaitForOutput(text)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << text << "\" in\n" << Output() << Errors();
    }
};

TEST(SmsProbe, WritesBurstsAndReadsWhatTheModemReceived) {
    ScriptedModem modem;
    modem.Deliver(DeliverPdu("+79161234567", "Hello"));
    // A line takes new time-outs only between its passes, and the messages below keep it in one pass: were the port
    // open already, every exchange would wait out the default last-byte time-out of 3 s. So it appears only once the
    // time-outs are set.
    const ScratchFolder folder;
    const std::string port = (folder / "modem").string();
    const Probe probe;
    ASSERT_TRUE(probe.Shows(port + "\n\n", "Line " + port + " opened\n"));
    ASSERT_TRUE(probe.Shows("t500\n30\n20\n", "timeouts changed\n"));
    std::filesystem::create_symlink(modem.Path(), port);
    EXPECT_TRUE(probe.Shows("", "SMS R00001 was received\n"));
    EXPECT_TRUE(probe.Shows("r", "From:    +79161234567\nSent:    "));
    EXPECT_TRUE(probe.WaitForOutput("Text:    Hello\n"));
    EXPECT_TRUE(probe.Shows("r", "No more messages\n"));
    EXPECT_TRUE(probe.Shows("v3\nw+79160000000\nM:1 Q:1\n", "SMS S00001 was sent successfully\n"));
    EXPECT_THAT(Tshark(modem.Submitted().at(0).substr(2), true), testing::HasSubstr("SMS text: M:1 Q:1\n"));

    EXPECT_TRUE(probe.Shows("W3\n+79160000000\nx\n", "Sending SMS S00004, please wait...\n"));
    EXPECT_TRUE(probe.WaitForOutput("SMS S00004 was sent successfully\n"));

    // The modem takes at most 160 characters of GSM text: a longer answer is cut, never sent as nothing.
    EXPECT_TRUE(probe.Shows("w+79160000000\n" + std::string(200, 'A') + "\n", "SMS S00005 was sent successfully\n"));
    EXPECT_THAT(Tshark(modem.Submitted().back().substr(2), true),
                testing::HasSubstr("SMS text: " + std::string(160, 'A') + "\n"));
    EXPECT_TRUE(probe.Shows("q", "closed\n"));
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
