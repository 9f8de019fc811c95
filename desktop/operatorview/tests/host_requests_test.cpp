#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "platform/base/exception.h"
#include "platform/base/string_list.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

using namespace velmora;

namespace {

class HostRequests : public testing::Test {
protected:
    HostRequests() {
        station.AddPoint(1, 11, TBasicType::Real);
        station.points[2].pointId = 12;  // a free slot with an ID
        station.AddPoint(3, 12);
        station.Loaded();
        Station().pointCache[1] = {.value = 0.1, .status = PointStatusWord{0x10000}, .valueType = TBasicType::Real};
    }

    bool Ask(TRuntimeRequest& request) { return frame->RuntimeRequest(scheme, request); }

    test::FakeStation station;
    Owned<TMsFrame> frame = NewOwned<TMsFrame>();
    TScheme& scheme = *New<TScheme>(frame.Get());
};

TEST_F(HostRequests, APointIsFoundInARowInUseAndItsNumberInAnyRow) {
    RtFindPoint find;
    find.pointId = 12;
    ASSERT_TRUE(Ask(find));
    EXPECT_EQ(find.pointNumber, 3);

    station.points[3].pointId = 13;
    station.Loaded();
    EXPECT_FALSE(Ask(find));
    RtFindPointById byId;
    byId.pointId = 12;
    ASSERT_TRUE(Ask(byId));
    EXPECT_EQ(byId.pointNumber, 0);
}

TEST_F(HostRequests, PointFieldsAnswerTheirTypes) {
    RtGetPointField value;
    value.pointNumber = 1;
    value.field = 44;
    ASSERT_TRUE(Ask(value));
    EXPECT_EQ(value.valueType, TBasicType::Real);
    EXPECT_EQ(value.value.AsFloat32(), 0.1F);

    RtGetPointField status;
    status.pointNumber = 1;
    status.field = 43;
    ASSERT_TRUE(Ask(status));
    EXPECT_EQ(status.valueType, TBasicType::Dint);
    EXPECT_EQ(status.value.AsInt32(), 0x10000);

    RtGetPointField outputs;
    outputs.pointNumber = 1;
    outputs.field = 54;
    ASSERT_TRUE(Ask(outputs));
    EXPECT_EQ(outputs.valueType, TBasicType::String);
    EXPECT_TRUE(outputs.text.empty());

    RtGetPointField wrong;
    wrong.pointNumber = 1;
    wrong.field = 57;
    EXPECT_FALSE(Ask(wrong));
    wrong.field = 44;
    wrong.pointNumber = test::FakeStation::kRows;
    EXPECT_FALSE(Ask(wrong));
}

// The tip over a point ends with its status: the short names of the bits set, and for a healthy point its normal
// state, never an empty line.
TEST_F(HostRequests, APointsHintNamesItsStatusBitsOrItsNormalState) {
    scheme.OnRuntimeRequest = [this](TCustomScheme& sender, TRuntimeRequest& request) {
        return frame->RuntimeRequest(sender, request);
    };
    scheme.SetStatusBits(Station().Tables().statusBits);
    const auto statusLine = [&] {
        TStringList lines;
        scheme.GetPointHintLines(1, lines);
        return lines.Count() > 0 ? lines[lines.Count() - 1] : std::string{};
    };
    Station().pointCache[1].status = PointStatusWord{};
    EXPECT_EQ(statusLine(), "Статус: НОРМ"_cp);
    Station().pointCache[1].status =
        PointStatusWord{PointStatus::SensorBreak} | PointStatusWord{PointStatus::ShortCircuit};
    EXPECT_EQ(statusLine(), "Статус: КЗ ОБ"_cp);
}

TEST_F(HostRequests, TheDevicePathsOfAPointAreItsDevicesFromTheTop) {
    DeviceRecord& line = station.devices[1];
    line.deviceNo = 1;
    line.hwName = "Line";
    line.indexType = DeviceIndexType::Number;
    line.nIndex = 2;
    DeviceRecord& out = station.devices[2];
    out.deviceNo = 2;
    out.parentNo = 1;
    out.deviceName = "Valve";
    out.ieType = DeviceGroup::IoDevice;
    out.pointNo = 1;
    station.Loaded();
    RtGetPointField outputs;
    outputs.pointNumber = 1;
    outputs.field = 54;
    ASSERT_TRUE(Ask(outputs));
    EXPECT_EQ(outputs.text, "Line (2)\\Valve");
}

TEST_F(HostRequests, EventSoundsComeFromTheConditionAndTheEvent) {
    station.media[0].mediaId = 500;
    station.media[1].mediaId = 501;
    station.media[2].mediaId = 502;
    station.events[1].eventNo = 1;
    station.conditions[1].conditionNo = 1;
    struct Case {
        int conditionSound, eventSound, first, second;
    };
    for (const Case c : {Case{0, 0, 500, 0}, Case{0, 1, 501, 0}, Case{2, 0, 502, 0}, Case{2, 1, 501, 502}}) {
        station.conditions[1].soundNo = c.conditionSound;
        station.events[1].soundNo = c.eventSound;
        RtEventSound sound;
        sound.eventId = 1;
        sound.severity = 1;
        ASSERT_TRUE(Ask(sound));
        EXPECT_EQ(sound.firstSound, c.first);
        EXPECT_EQ(sound.secondSound, c.second);
    }
    station.events[1].soundNo = test::FakeStation::kRows;
    RtEventSound outside;
    outside.eventId = 1;
    outside.severity = 1;
    EXPECT_FALSE(Ask(outside));
}

TEST_F(HostRequests, AValueIsNotSentWithAModeOutsidePulseAndLevel) {
    RtSendValue send;
    send.pointNumber = 1;
    send.setValueType = 2;
    send.valueType = TBasicType::Lreal;
    send.value = TBasicValue::FromFloat64(5);
    EXPECT_FALSE(Ask(send));
}

// As the shell does, a program that is opened gets the parameters, split into words first and each word expanded.
TEST_F(HostRequests, AProgramOpenedAsAFileStartsWithItsParameters) {
    const ScratchFolder folder;
    const std::filesystem::path heard = folder / "heard";
    {
        std::ofstream script{folder / "tell"};
        script << "#!/bin/sh\nprintf '%s|' \"$@\" > " << heard.string() << ".new && mv " << heard.string() << ".new "
               << heard.string() << "\n";
    }
    std::filesystem::permissions(folder / "tell", std::filesystem::perms::owner_all);
    const ScopedVariable words{"STATION_TEST_WORDS", "two words"};

    RtOpenFile open;
    open.operation = "open";
    open.fileName = "tell";
    open.params = "one %STATION_TEST_WORDS%";
    open.currentDir = folder.Path().string();
    ASSERT_TRUE(Ask(open));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(heard); }));
    std::stringstream text;
    text << std::ifstream{heard}.rdbuf();
    EXPECT_EQ(text.str(), "one|two words|");
}

// The journal line of a program that did not start gives the system's reason, never its text for success.
TEST_F(HostRequests, AProgramThatCannotStartSaysWhy) {
    const ScratchFolder folder;
    RtRunProgram run;
    run.commandLine = (folder / "missing program").string();
    try {
        Ask(run);
        ADD_FAILURE() << "a missing program was reported as started";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), GetErrorText(SystemErrorFromErrno(ENOENT)));
    }
}

// The desktop's opener and the spooler would start for a file that is not there: it is refused first, not journalled
// as opened.
TEST_F(HostRequests, AFileThatIsNotThereIsNotOpened) {
    const ScratchFolder folder;
    for (const char* operation : {"", "open", "print"}) {
        RtOpenFile open;
        open.operation = operation;
        open.fileName = "missing report.txt";
        open.currentDir = folder.Path().string();
        try {
            Ask(open);
            ADD_FAILURE() << "a missing file was reported as opened by \"" << operation << "\"";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), GetErrorText(SystemErrorFromErrno(ENOENT)));
        }
    }
}

}  // namespace
