// A scripted station on a pty: literal polls, answers and writes.
#include <gmock/gmock.h>

#include "drivers/field/isolink/frames.h"
#include "drivers/field/isolink/isolink.h"
#include "tests/support/scripted_pty.h"

namespace velmora::isolink {
namespace {

IsolinkName Name(std::string_view text) {
    IsolinkName name{};
    std::copy(text.begin(), text.end(), name.begin());
    return name;
}

std::string DataAnswer(std::string_view part, std::string_view value) {
    std::string body = std::string{part} + std::string{value} + kEtx;
    char bcc = 0;
    for (const char c : body) bcc ^= c;
    return kStx + body + bcc;
}

std::string Corrupt(std::string answer) {
    answer.back() ^= 1;
    return answer;
}

TEST(IsolinkFrames, AreBuiltAndCheckedByteForByte) {
    EXPECT_EQ(ReadRequest(7, "A1"),
              "\x04"
              "07A1\x05");
    EXPECT_EQ(ReadRequest(7, "ABCDEF"),
              "\x04"
              "07!ABCDEF\x05");
    const char bcc = 'A' ^ '1' ^ '1' ^ '2' ^ '.' ^ '5' ^ kEtx;
    EXPECT_EQ(WriteRequest(7, "A1", "12.5"), std::string{"\x04"
                                                         "07\x02"
                                                         "A112.5\x03"} +
                                                 bcc);
    EXPECT_EQ(CheckAnswer(DataAnswer("A1", "3")), AnswerCheck::Valid);
    EXPECT_EQ(CheckAnswer("\x06"), AnswerCheck::Short);
    EXPECT_EQ(CheckAnswer("\x02"
                          "A1"),
              AnswerCheck::TooShort);
    EXPECT_EQ(CheckAnswer(Corrupt(DataAnswer("A1", "3"))), AnswerCheck::BadBcc);
    EXPECT_FALSE(ValueText(DataAnswer("B1", "3"), "A1"));
    EXPECT_TRUE(ParseValue("12").whole);
    EXPECT_FALSE(ParseValue("12x").whole);
    EXPECT_EQ(ParseValue("12x").value, 12);
}

class Station : public testing::Test {
protected:
    void SetUp() override {
        setenv("VELMORA_RETRY_MS", "50", 1);
        IsolinkCheckLineOptions(0, 1, options);
        device.On(ReadRequest(7, "A1"), DataAnswer("A1", "12.5"));
        device.On(ReadRequest(7, "B2"), DataAnswer("B2", "7x"));
        device.On(ReadRequest(7, "C3"), DataAnswer("C4", "1"));
        device.On(WriteRequest(7, "A1", "3"), "\x06");
        device.On(WriteRequest(7, "A1", "4"), "\x15");
        device.On(WriteRequest(7, "A1", "6"), Corrupt(DataAnswer("A1", "6")));
        line = IsolinkCreateLine(0, 1, device.Path(), options);
        ASSERT_GE(line, 0);
        ASSERT_EQ(IsolinkCreateDevice(line, 7), 7);
    }
    void TearDown() override { IsolinkDeleteLine(line); }

    SerialLineOptions options{.firstByteTimeout = 100, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 20};
    ScriptedPty device;
    int line = -1;
};

TEST_F(Station, PollsValuesAndMarksTextThatIsNoNumberInvalid) {
    const std::array names{Name("A1"), Name("B2")};
    ASSERT_EQ(IsolinkSetRegs(line, 7, names), 2);
    std::array<double, 2> values{};
    std::array<std::uint8_t, 2> flags{};
    ASSERT_TRUE(WaitUntil([&] {
        IsolinkGetDeviceData(line, 7, names, values, flags);
        return (flags[0] & kIsolinkValid) && values[1] == 7;
    }));
    EXPECT_EQ(values[0], 12.5);
    EXPECT_EQ(values[1], 7);
    EXPECT_EQ(flags[1], kIsolinkPolled) << "7x is no number";
    EXPECT_EQ(IsolinkGetDeviceState(line, 7), 1);

    int result = 1;
    EXPECT_GT(IsolinkWriteReg(line, 7, "A1", "3", {.result = &result}), 0);
    EXPECT_EQ(result, 0);
    EXPECT_GT(IsolinkWriteReg(line, 7, "A1", "4", {.result = &result}), 0);
    EXPECT_EQ(result, kIsolinkNak);
    std::array<std::byte, kIsolinkLongestFrame> answer{};
    std::size_t length = 0;
    EXPECT_GT(IsolinkWriteReg(line, 7, "A1", "6", {.answer = answer, .answerLength = &length, .result = &result}), 0);
    EXPECT_EQ(result, -1) << "a corrupt answer is none";
    EXPECT_EQ(std::string(AsText(std::span{answer}.first(length))), Corrupt(DataAnswer("A1", "6")))
        << "but the caller sees what came";
    EXPECT_EQ(IsolinkWriteReg(line, 7, "ABC", "4", {.result = &result}), -1);
    EXPECT_EQ(IsolinkGetCommandState(line, 1), 1) << "done";
    EXPECT_EQ(IsolinkCancelCommand(line, 0), 0) << "nothing pending";
}

TEST_F(Station, ACommandWithAnEventReturnsAtOnceAndSetsItWhenDone) {
    // A station that takes its time to answer, so that the command is surely still pending.
    IsolinkDeleteLine(line);
    options.firstByteTimeout = 3000;
    line = IsolinkCreateLine(0, 1, device.Path(), options);
    ASSERT_GE(line, 0);
    ASSERT_EQ(IsolinkCreateDevice(line, 7), 7);
    ASSERT_TRUE(WaitUntil([&] { return IsolinkGetLineState(line) == 1; }));
    IpcEventRecord event{};
    ASSERT_EQ(IpcCreateEvent({}, 0, event), kIpcCreated);

    int result = 1;
    const int id = IsolinkWriteReg(line, 7, "A1", "5", {.result = &result, .event = &event});
    ASSERT_GT(id, 0);
    EXPECT_EQ(IsolinkGetCommandState(line, id), 0) << "not answered yet";
    EXPECT_EQ(result, 1);
    int other = 1;
    EXPECT_EQ(IsolinkWriteReg(line, 7, "A1", "3", {.result = &other}), 0) << "one command at a time";
    EXPECT_EQ(IpcWaitEvent(event, 0), 0);
    EXPECT_EQ(IsolinkCancelCommand(line, id), 0);
    EXPECT_EQ(IpcWaitEvent(event, 10000), 1);
    EXPECT_EQ(result, -1);

    EXPECT_GT(IsolinkWriteReg(line, 7, "A1", "3", {.result = &result, .event = &event}), 0);
    EXPECT_EQ(IpcWaitEvent(event, 60000), 1);
    EXPECT_EQ(result, 0) << "acknowledged";
    IpcCloseEvent(event);
}

TEST_F(Station, AWrongEchoCountsAsNoAnswerAndADisabledLineClosesItsPort) {
    const std::array<IsolinkName, 1> names{Name("C3")};
    IsolinkSetRegs(line, 7, names);
    ASSERT_TRUE(WaitUntil([&] { return device.TimesReceived(AsBytes(ReadRequest(7, "C3"))) > 2; }));
    EXPECT_EQ(IsolinkGetDeviceState(line, 7), 0);
    IsolinkEnableLine(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsolinkGetLineState(line) == 0; }));
    int result = 0;
    IpcEventRecord event{};
    ASSERT_EQ(IpcCreateEvent({}, 0, event), kIpcCreated);
    EXPECT_EQ(IsolinkWriteReg(line, 7, "A1", "3", {.result = &result, .event = &event}), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(IpcWaitEvent(event, 0), 1) << "set at once";
    IpcCloseEvent(event);
    EXPECT_EQ(IsolinkEnableLine(line, 1), 0);
    EXPECT_TRUE(WaitUntil([&] { return IsolinkGetLineState(line) == 1; }));
}

}  // namespace
}  // namespace velmora::isolink
