// The driver against a scripted modem on a pty; the PDUs that reach the modem are checked with tshark.
#include <gmock/gmock.h>

#include <atomic>

#include "core/errors/errors.h"
#include "drivers/field/sms/sms.h"
#include "drivers/field/sms/tests/scripted_modem.h"

namespace velmora {
namespace {

using testing::HasSubstr;

std::atomic<int> sentReports = 0;
std::atomic<int> failedReports = 0;
std::atomic<int> receivedReports = 0;

int CountReport(int /*line*/, int /*id*/, int code, void* /*user*/) {
    (code == kSmsSent ? sentReports : code == kSmsNotSent ? failedReports : receivedReports)++;
    return 0;
}

class Modem : public testing::Test {
protected:
    void SetUp() override {
        SmsSetDataUnitProc(CountReport, nullptr);
        SmsLineOptions options{.serial = {.firstByteTimeout = 500, .lastByteTimeout = 30, .scanDelay = 20}};
        SmsCheckLineOptions(modem_.Path(), options);
        line_ = SmsCreateLine(1, 1, modem_.Path(), options);
        ASSERT_GE(line_, 0);
        ASSERT_TRUE(WaitUntil([&] { return SmsGetLineState(line_) == 1; }));
    }
    void TearDown() override {
        SmsDeleteLine(line_);
        SmsSetDataUnitProc(nullptr, nullptr);
    }

    ScopedVariable retry_{"VELMORA_RETRY_MS", "50"};
    ScriptedModem modem_;
    int line_ = -1;
};

TEST_F(Modem, SubmitsQueuedMessagesAsPdusThatTsharkReads) {
    const int before = sentReports;
    const int id = SmsSendMessage(line_, {}, "+79161234567", "M:1 V:5:2.5", 3);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(WaitUntil([&] { return sentReports > before; }));
    EXPECT_EQ(SmsGetMessageStatus(line_, id), 1);
    const std::vector<std::string> submitted = modem_.Submitted();
    ASSERT_EQ(submitted.size(), 1U);
    EXPECT_TRUE(submitted[0].starts_with("00")) << "the card's own service centre";
    const std::string decoded = Tshark(submitted[0].substr(2), true);
    EXPECT_THAT(decoded, HasSubstr("SMS-SUBMIT"));
    EXPECT_THAT(decoded, HasSubstr("TP-DA Digits: 79161234567"));
    EXPECT_THAT(decoded, HasSubstr("SMS text: M:1 V:5:2.5"));
    EXPECT_THAT(decoded, HasSubstr("TP-Validity-Period: 24 hours 0 minutes"));
}

TEST_F(Modem, ReceivesUnreadMessagesOnceAndDeletesThemFromTheCard) {
    const std::string pdu = DeliverPdu("+79161234567", "Q:1");
    EXPECT_THAT(Tshark(pdu.substr(2), false), HasSubstr("SMS text: Q:1"));
    modem_.Deliver(pdu);
    modem_.Deliver(
        "00"
        "04"
        "0B919761214365F7"
        "0000"
        "122151010203"
        "21"
        "05C8");  // cut short
    SmsMessage message;
    ASSERT_TRUE(WaitUntil([&] { return SmsReadMessage(line_, 0, message) == 1; }));
    EXPECT_STREQ(message.text, "Q:1");
    EXPECT_STREQ(message.sender, "+79161234567");
    EXPECT_EQ(message.kind, -1);
    ASSERT_TRUE(WaitUntil([&] { return modem_.CardSize() == 1; })) << "an undecodable message stays on the card";
    EXPECT_EQ(SmsReadMessage(line_, 0, message), 0);
}

TEST_F(Modem, RefusedSubmitsAreReportedAndAFullQueueRefusesMore) {
    modem_.Refuse(true);
    const int before = failedReports;
    ASSERT_GT(SmsSendMessage(line_, {}, "+7916", "x", 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return failedReports > before; }));

    modem_.Silence(true);
    ASSERT_TRUE(WaitUntil([&] { return SmsGetLineState(line_) == 0; })) << "a modem that answers nothing";
    int queued = 0;
    while (SmsSendMessage(line_, {}, "+7916", std::string(200, 'a'), 0) > 0) ++queued;
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEBUSY));
    EXPECT_GE(queued, 1);
    EXPECT_TRUE(WaitUntil([&] { return failedReports > before + 1; })) << "what a modem that is not ready cannot take";
    modem_.Silence(false);
    modem_.Refuse(false);
    ASSERT_TRUE(WaitUntil([&] { return SmsGetLineState(line_) == 1; }));
    ASSERT_GT(SmsSendMessage(line_, {}, "+7916", std::string(200, 'a'), 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return !modem_.Submitted().empty(); }));
    EXPECT_THAT(Tshark(modem_.Submitted().back().substr(2), true), HasSubstr("TP-User-Data-Length: (160)"));
}

}  // namespace
}  // namespace velmora
