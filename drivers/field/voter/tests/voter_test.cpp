// The voter against a scripted UCR-2 on a pty, and the answer rules by a table.
#include <gmock/gmock.h>

#include <optional>

#include "core/errors/errors.h"
#include "drivers/field/voter/frames.h"
#include "drivers/field/voter/voter.h"
#include "tests/support/scripted_pty.h"

namespace velmora::voter {
namespace {

using Bytes = std::vector<std::byte>;

Bytes Answer(std::uint8_t state, std::uint8_t mode) {
    return {std::byte{state}, std::byte{mode}, std::byte{CheckByte(state, mode)}};
}

TEST(VoterFrames, AnAnswerNeedsOneMasterAndItsCheckByte) {
    EXPECT_EQ(ParseAnswer(Answer(0x01 | 0x20, 0x05))->state, kVoterOnline | kVoterMasterA | kVoterErrorB);
    EXPECT_EQ(ParseAnswer(Answer(0x04 | 0x08, 0x05))->state, kVoterOnline | kVoterMasterB | kVoterErrorA);
    EXPECT_EQ(ParseAnswer(Answer(0x04, 0xFF))->mode, kVoterManual | kVoterReserve | kVoterNoSwitch);
    EXPECT_FALSE(ParseAnswer(Answer(0x05, 0)));
    EXPECT_FALSE(ParseAnswer(Answer(0x00, 0)));
    Bytes corrupt = Answer(0x01, 0);
    corrupt[2] ^= std::byte{1};
    EXPECT_FALSE(ParseAnswer(corrupt));
    const Bytes whole = Answer(0x01, 0);
    EXPECT_FALSE(ParseAnswer(std::span{whole}.first(2)));
    const auto request = BuildRequest(7, true);
    EXPECT_EQ(request[1], std::byte{3});
    EXPECT_EQ(request[2], std::byte{CheckByte(7, 3)});
}

class Voter : public testing::Test {
protected:
    void Open(std::int32_t retries = 3) {
        setenv("VELMORA_RETRY_MS", "50", 1);
        SerialLineOptions options{.firstByteTimeout = 100, .retryCount = retries};
        VoterCheckOptions(0, options);
        ASSERT_EQ(VoterOpen(1, 1, device.Path(), options), 0);
        ASSERT_TRUE(WaitUntil([] { return VoterGetState(0) == 1; }));
    }
    void TearDown() override { VoterClose(0); }

    std::array<std::uint8_t, 4> Status() const {
        std::array<std::uint8_t, 4> status{};
        VoterRead(0, std::as_writable_bytes(std::span{status}));
        return status;
    }

    std::size_t Requests() const { return device.Received().size() / kFrameSize; }

    std::atomic<bool> silent = false;  // before the device, whose thread reads it from the start
    ScriptedPty device{[this](ScriptedPty::Frame& input) {
        if (input.size() < kFrameSize) return ScriptedPty::Frame{};
        input.erase(input.begin(), input.begin() + kFrameSize);
        return silent ? ScriptedPty::Frame{} : Answer(0x04, 0x01);
    }};
};

TEST_F(Voter, AStrobePulseSendsOneRequestAndTheAnswerIsKept) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return Status()[0] == (kVoterOnline | kVoterMasterB); })) << "the first exchange";
    const std::size_t before = Requests();
    VoterWrite(0, 9);
    EXPECT_EQ(VoterCtrl(0, kVoterStrobe), 0);
    EXPECT_EQ(Requests(), before) << "a rising strobe sends nothing";
    EXPECT_EQ(VoterCtrl(0, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return Requests() == before + 1; }));
    EXPECT_EQ(device.Received()[before * kFrameSize], std::byte{9});
    EXPECT_EQ(Status()[1], kVoterManual);

    EXPECT_EQ(VoterCtrl(0, kVoterSwitchLock), 0);
    ASSERT_TRUE(WaitUntil([&] { return Requests() == before + 2; }));
    EXPECT_EQ(device.Received()[before * kFrameSize + kFrameSize + 1], std::byte{3});
    EXPECT_THAT(Status(), testing::ElementsAre(kVoterOnline | kVoterMasterB, kVoterManual, 9, kVoterSwitchLock));
}

TEST_F(Voter, ASilentVoterIsAskedRetryCountTimesAndThenKeepsOnlyItsMaster) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return Status()[0] & kVoterOnline; }));
    silent = true;
    const std::size_t before = Requests();
    VoterCtrl(0, kVoterStrobe);
    VoterCtrl(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return (Status()[0] & kVoterOnline) == 0; }));
    EXPECT_EQ(Requests(), before + 3);
    EXPECT_EQ(Status()[0], kVoterMasterB);

    silent = false;
    VoterCtrl(0, kVoterStrobe);
    VoterCtrl(0, 0);
    EXPECT_TRUE(WaitUntil([&] { return Status()[0] == (kVoterOnline | kVoterMasterB); })) << "answers again";
}

TEST(VoterPort, APortThatFailsTakesTheOnlineBitAndKeepsTheMaster) {
    setenv("VELMORA_RETRY_MS", "50", 1);
    std::optional<ScriptedPty> device{std::in_place, [](ScriptedPty::Frame& input) {
                                          if (input.size() < kFrameSize) return ScriptedPty::Frame{};
                                          input.erase(input.begin(), input.begin() + kFrameSize);
                                          return Answer(0x01, 0x00);
                                      }};
    SerialLineOptions options{.firstByteTimeout = 100};
    VoterCheckOptions(0, options);
    ASSERT_EQ(VoterOpen(1, 1, device->Path(), options), 0);
    std::array<std::uint8_t, 4> status{};
    const auto state = [&] {
        VoterRead(0, std::as_writable_bytes(std::span{status}));
        return status[0];
    };
    ASSERT_TRUE(WaitUntil([&] { return state() == (kVoterOnline | kVoterMasterA); }));
    device.reset();
    EXPECT_TRUE(WaitUntil([&] { return VoterGetState(0) == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return state() == kVoterMasterA; })) << "no longer online";
    VoterClose(0);
}

TEST_F(Voter, OneLineAProcess) {
    Open();
    EXPECT_EQ(VoterOpen(1, 1, device.Path(), {}), 0);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_EQ(VoterOpen(1, 1, "/dev/null-voter", {}), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOMEM));
    EXPECT_EQ(VoterRead(1, {}), -1);
}

}  // namespace
}  // namespace velmora::voter
