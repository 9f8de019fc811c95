#include "drivers/field/iec60870/asdu.h"
#include "drivers/field/iec60870/tests/lines.h"
#include "platform/os/files.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora::iec60870 {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(IecTimeTags, ShortTagIsPlacedInTheNearestHour) {
    const auto at = [](int day, int hour, int minute) { return DtEncodeDateTime({2024, 3, day, hour, minute}); };
    const auto completes = [](std::uint8_t minute, double now, int tolerance, double expected) {
        return DtCompareDateTime(IecCompleteCP24Time({0, minute}, tolerance, now), expected) == 0;
    };
    EXPECT_TRUE(completes(50, at(5, 10, 5), kMsPerHour, at(5, 9, 50)));
    EXPECT_TRUE(completes(55, at(5, 0, 10), kMsPerHour, at(4, 23, 55)));
    EXPECT_TRUE(completes(2, at(5, 23, 55), kMsPerHour, at(6, 0, 2)));
    EXPECT_TRUE(completes(50, at(5, 10, 5), kMsPerMinute, at(5, 10, 5)));
    EXPECT_TRUE(completes(0x80 | 4, at(5, 10, 5), kMsPerHour, at(5, 10, 5)));
}

// A value that is not live is never sent as good: IV where there is none to go by, NT where it is only old.
TEST(IecQuality, AValueThatIsNotLiveGoesOutInvalidOrNotTopical) {
    using enum PointStatus;
    const std::pair<PointStatusWord, int> cases[] = {
        {{}, 0x00},
        {H | HH, 0x00},
        {SensorBreak | Invalid, 0x81},
        {Simulated | Invalid, 0x30},
        {NetError, 0x40},
        {NetError | H, 0x40},
        {NetError | Invalid, 0x80},
        {NetError | Simulated, 0x70},
        {ConfigError | Invalid, 0x80},  // the mark of a keeper that died
        {IoError, 0x40},
        {IoDisabled, 0x80},
        {Init, 0x80},
    };
    for (const auto& [status, quality] : cases) EXPECT_EQ(IecStatusToQuality(status), quality) << status.Bits();
    EXPECT_TRUE(IecQualityToStatus(kNotTopical).Empty());
}

// What an independent dissector makes of the frames, one text for each.
std::vector<std::string> Dissect(const std::vector<Bytes>& frames) {
    std::string listing;
    for (const Bytes& frame : frames) listing += "0000 " + HexText(frame) + "\n";
    const ScratchFolder folder;
    const std::string capture = folder.Path() / "frames.pcap";
    EXPECT_EQ(RunProgram({"text2pcap", "-q", "-T", "2404,40000", "-", capture}, listing).exitCode, 0);
    const ChildProcess tshark{{"tshark", "-r", capture, "-V", "-S", "=next="}, {.environment = {"TZ=UTC"}}};
    EXPECT_EQ(tshark.Wait(std::chrono::minutes{4}), 0) << tshark.Errors();

    std::vector<std::string> texts{""};
    std::istringstream output{tshark.Output()};
    for (std::string line; std::getline(output, line);)
        line == "=next=" ? texts.emplace_back() : texts.back() += line + '\n';
    return texts;
}

struct Sample {
    std::vector<int> types;
    double value;
    std::vector<std::string> fields;
};

TEST(IecFrames, EveryTypeIsUnderstoodByAnIndependentDissector) {
    const Sample samples[] = {
        {{1, 2, 30}, 1, {"SPI: On", "IV: Invalid"}},
        {{3, 4, 31}, 2, {"DPI: ON", "IV: Invalid"}},
        {{7, 8, 33}, 0x12343412, {"Value: 0x12343412", "IV: Invalid"}},
        {{9, 10, 34}, 16384, {"Value: 0.5 (16384)", "IV: Invalid"}},
        {{11, 12, 35}, -2, {"Value: -2", "IV: Invalid"}},
        {{13, 14, 36}, 1.5, {"Value: 1.5", "IV: Invalid"}},
        {{21}, 16384, {"Value: 0.5 (16384)"}},
        {{45, 58}, 1, {"ON/OFF: On", "QU: Long Pulse", "S/E: Select"}},
        {{46, 59}, 0, {"ON/OFF: OFF", "QU: Long Pulse", "S/E: Select"}},
        {{48, 61}, 16384, {"Value: 0.5 (16384)", "S/E: Select"}},
        {{49, 62}, -2, {"Value: -2", "S/E: Select"}},
        {{50, 63}, 1.5, {"Value: 1.5", "S/E: Select"}},
        {{51, 64}, 0x12343412, {"Value: 0x12343412"}},
        {{100}, 3, {"QOI: Group 3 interrogation"}},
        {{102}, 0, {"CauseTx: Req (5)"}},
        {{103}, 0, {"CP56Time: "}},
    };
    const auto forEachType = [&](bool monitored, auto visit) {
        for (const Sample& sample : samples) {
            for (const int type : sample.types) {
                IecInfoObject object{type, 1, 70000, kSampleTime, sample.value};
                object.SetQuality(PointStatus::Invalid);
                if (IsMonitored(type) == monitored) visit(object, sample);
            }
        }
    };
    std::vector<Bytes> frames;
    {
        TestStation station;
        Wire wire;
        ASSERT_TRUE(wire.Start());
        forEachType(true, [&](const IecInfoObject& object, const Sample&) {
            station.Announce({object});
            frames.push_back(wire.NextFrame());
            wire.Confirm();
        });
    }
    ScriptedMaster scripted;
    forEachType(false, [&](const IecInfoObject& object, const Sample&) {
        EXPECT_EQ(scripted.master.Command(object, kLongPulse, 1), 0);
        frames.push_back(scripted.wire.NextFrame());
    });

    const std::vector<std::string> texts = Dissect(frames);
    ASSERT_GE(texts.size(), frames.size());
    auto text = texts.begin();
    const auto check = [&](const IecInfoObject& object, const Sample& sample) {
        std::vector<std::string> fields = sample.fields;
        fields.insert(fields.end(), {"TypeId: " + Mnemonic(object.typeId), "Addr: 1\n", "IOA: 70000\n"});
        const TimeTag tag = TypeOf(object.typeId).tag;
        if (tag == TimeTag::Cp56 && object.typeId != kClockSync) fields.push_back("Feb 29, 2024 13:45:30.250");
        if (tag == TimeTag::Cp24) fields.push_back("MS: 30250");
        for (const std::string& field : fields) EXPECT_THAT(*text, HasSubstr(field));
        EXPECT_THAT(*text++, Not(HasSubstr("Malformed")));
    };
    forEachType(true, check);
    forEachType(false, check);
}

}  // namespace
}  // namespace velmora::iec60870
