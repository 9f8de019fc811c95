#include <gtest/gtest.h>

#include <cstring>

#include "core/time/date_time.h"
#include "drivers/field/sms/sms.h"

namespace velmora {
namespace {

SmsMessage Outgoing(std::string_view number, std::string_view text, int validity = 0, int id = 1) {
    SmsMessage message{.id = id, .kind = 1, .validity = validity};
    std::memcpy(message.number, number.data(), number.size());
    int longest = 0;
    message.dcs = SmsGetDCS(text, longest);
    std::memcpy(message.text, text.data(), std::min<std::size_t>(text.size(), longest));
    return message;
}

// The DELIVER that a modem lists for a message from +79161234567 at 2021-12-15 10:20:30.
std::string Deliver(std::string_view first, std::string_view dcs, std::string_view userData) {
    return std::string{"07919761989901F0"} + std::string{first} + "0B919761214365F700" + std::string{dcs} +
           "12215101020321" + std::string{userData};
}

TEST(SmsPdu, EncodesTheSubmitOfTheKnownExample) {
    std::string pdu;
    EXPECT_EQ(SmsEncodePDU(pdu, Outgoing("+123", "Hello")), 14);
    EXPECT_EQ(pdu, "000101039121F3000005C8329BFD06");
}

TEST(SmsPdu, ChoosesValidityReferenceAndCodingFromTheMessage) {
    std::string pdu;
    SmsEncodePDU(pdu, Outgoing("+123", "12345678", 167, 300));
    EXPECT_EQ(pdu.substr(2, 4), "112C") << "a validity period, and reference 300 & 0xFF";
    EXPECT_EQ(pdu.substr(18, 2), "A7");
    EXPECT_EQ(pdu.size() - 22, 14U) << "8 characters pack into 7 octets";

    SmsEncodePDU(pdu, Outgoing(" 0123", "\xC0"));
    EXPECT_EQ(pdu, "000101048110320008020410") << "a blank before a national number is left out";
}

TEST(SmsPdu, GivesTheCodingAndTheLongestText) {
    int longest = 0;
    EXPECT_EQ(SmsGetDCS("abc", longest), 0);
    EXPECT_EQ(longest, 160);
    EXPECT_EQ(SmsGetDCS("a\xC0", longest), 8);
    EXPECT_EQ(longest, 70);
}

TEST(SmsPdu, DecodesDeliversOfEachCoding) {
    SmsMessage message;
    const std::string plain = Deliver("04", "00", "05C8329BFD06");
    EXPECT_EQ(SmsDecodePDU(plain, message), static_cast<int>(plain.size() / 2 - 8));
    EXPECT_STREQ(message.smsc, "+79168999100");
    EXPECT_STREQ(message.sender, "+79161234567");
    EXPECT_STREQ(message.text, "Hello");
    EXPECT_EQ(message.kind, 4);
    const DtRecord stamp = DtDecodeDateTime(message.timestamp);
    EXPECT_EQ(stamp.year, 2021);
    EXPECT_EQ(stamp.hour, 10);
    EXPECT_EQ(stamp.second, 30);

    ASSERT_GT(SmsDecodePDU(Deliver("04", "08", "03049000"), message), 0) << "U+0490, then half a code unit";
    EXPECT_STREQ(message.text, "\xA5");

    // A header of 5 octets takes 7 septets of the user data, so the text starts at septet 7.
    ASSERT_GT(SmsDecodePDU(Deliver("44", "00",
                                   "0C050003010201"
                                   "906536FB0D"),
                           message),
              0);
    EXPECT_STREQ(message.text, "Hello");
}

TEST(SmsPdu, RefusesFieldsBeyondTheTextOrTheirLimits) {
    SmsMessage message;
    const std::string cases[] = {
        "00",
        "0C" + std::string(30, '0'),          // a service centre of 12 octets
        "0004159161214365F700",               // an address of 21 digits
        Deliver("04", "00", "0AC8329BFD06"),  // 10 septets in 6 octets
        Deliver("44", "00",
                "03"
                "05"),  // a header of 5 octets in a user data of 3 septets
        Deliver("44", "04",
                "02"
                "0500"),                                    // the header leaves -4 octets of text
        Deliver("04", "00", "A1" + std::string(282, '0')),  // 161 septets
        "07919761989901F004",                               // cut after the first octet
    };
    for (const std::string& pdu : cases) EXPECT_EQ(SmsDecodePDU(pdu, message), -1) << pdu;
}

TEST(SmsTokens, QuoteWhatHoldsBlanksColonsOrQuotes) {
    std::array<char, 32> out{};
    EXPECT_EQ(SmsQuoteParam(out, "a b"), 5);
    EXPECT_STREQ(out.data(), "\"a b\"");
    EXPECT_EQ(SmsQuoteParam(out, "x\"y"), 6);
    EXPECT_STREQ(out.data(), "\"x\"\"y\"");
    EXPECT_EQ(SmsQuoteParam(out, "123"), 3);
    EXPECT_EQ(SmsDequoteParam(out, "\"x\"\"y\""), 3);
    EXPECT_STREQ(out.data(), "x\"y");
    EXPECT_EQ(SmsQuoteParam(std::span{out}.first(4), "a b"), -1);
}

TEST(SmsTokens, JoinWithinTheLengthOfOneMessage) {
    std::array<char, 200> message{};
    EXPECT_EQ(SmsCatMessage(message, "V:1:2.5"), 7);
    EXPECT_STREQ(message.data(), "V:1:2.5");
    std::array<char, 200> marked{"M:1"};
    EXPECT_EQ(SmsCatMessage(marked, "V:1:2.5"), 8);
    EXPECT_STREQ(marked.data(), "M:1 V:1:2.5");

    std::array<char, 200> full{};
    std::memset(full.data(), 'x', 150);
    EXPECT_EQ(SmsCatMessage(full, "123456789"), -1) << "it would be 160 long";
    EXPECT_EQ(std::strlen(full.data()), 150U);
    EXPECT_EQ(SmsCatMessage(full, "12345678"), 9);
    std::array<char, 200> wide{"\xC0"};
    EXPECT_EQ(SmsCatMessage(wide, std::string(68, 'x')), -1) << "70 at most with a Cyrillic letter";
}

TEST(SmsTokens, ScanEachKindAndRefuseOthers) {
    int number = 0;
    double value = 0;
    EXPECT_EQ(SmsScanValue("V:12:3.5", number, value), 12);
    EXPECT_EQ(value, 3.5);
    EXPECT_EQ(SmsScanValue("V:12", number, value), -1);
    EXPECT_EQ(SmsScanValue("X:12:3.5", number, value), -1);
    EXPECT_EQ(SmsScanValue("V:0x10:1", number, value), 16);
    EXPECT_EQ(SmsScanWrite("W:3:1e3", number, value), 3);
    EXPECT_EQ(SmsScanWrite("W:3:", number, value), -1);
    EXPECT_EQ(SmsScanMarker("M:1", number), 1);
    EXPECT_EQ(SmsScanQuery("Q:5:x", number), 5) << "further fields are ignored";
    std::string password;
    EXPECT_EQ(SmsScanPassword("P:\"a:b\"", password), 0);
    EXPECT_EQ(password, "a:b");

    std::string_view rest = "M:1  Q:5";
    EXPECT_EQ(SmsScanMessage(rest), "M:1");
    EXPECT_EQ(SmsScanMessage(rest), "Q:5");
    EXPECT_FALSE(SmsScanMessage(rest));
    rest = "P:\"a b\" V:1:2";
    EXPECT_EQ(SmsScanMessage(rest), "P:\"a b\"");
}

TEST(SmsTokens, DateReadsBackToTheMillisecond) {
    const double moment = DtEncodeDateTime(
        {.year = 2021, .month = 12, .day = 15, .hour = 10, .minute = 20, .second = 30, .millisecond = 125});
    std::array<char, 80> token{};
    ASSERT_GT(SmsPrintDate(token, 2, moment), 0);
    EXPECT_STREQ(token.data(), "D:2:\"15.12.2021 10:20:30.125\"");
    int step = 0;
    double read = 0;
    EXPECT_EQ(SmsScanDate(token.data(), step, read), 2);
    EXPECT_NEAR(read, moment, 0.5 / 86400000);
}

TEST(SmsTokens, PasswordsNeverReachTheJournal) {
    std::array<char, 80> token{};
    EXPECT_EQ(SmsPrintPassword(token, "se cret"), 11);
    EXPECT_EQ(SmsHidePassword(std::string{"M:1 "} + token.data() + " W:3:1"), "M:1 P:*** W:3:1");
    EXPECT_EQ(SmsPrintPassword(token, ""), 0);
}

}  // namespace
}  // namespace velmora
