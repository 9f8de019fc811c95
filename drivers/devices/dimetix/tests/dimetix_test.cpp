// The sensor's replies read alone, and the driver against scripted sensors whose frames are written out.
#include <gmock/gmock.h>

#include "core/errors/errors.h"
#include "drivers/devices/dimetix/dimetix.h"
#include "drivers/devices/dimetix/replies.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_pty.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using testing::HasSubstr;

TEST(DimetixReplies, ReadingsErrorsAndStrangersAreTakenAsTheSensorMeansThem) {
    struct Case {
        std::string_view reply;
        int sensor;
        bool answered;
        FlsDeviceData data;
    };
    constexpr FlsDeviceData kBefore{.quality = 7, .trackingMode = 1, .distance = 5, .errorCode = 0};
    const Case cases[] = {
        {"g0q+00012345\r\n", 0, true, {.quality = 7, .trackingMode = 1, .distance = 1234.5F, .errorCode = 0}},
        {"g0@E255\r\n", 0, true, {.quality = 5, .trackingMode = 1, .distance = 5, .errorCode = 255}},
        {"g0@E210\r\n", 0, true, {.quality = 5, .trackingMode = 0, .distance = 5, .errorCode = 210}},
        {"g0@E212+x\r\n", 0, true, {.quality = 5, .trackingMode = 1, .distance = 5, .errorCode = 212}},
        {"g0@X12\r\n", 0, true, {.quality = 1, .trackingMode = 1, .distance = 5, .errorCode = 0}},
        {"g0qabc\r\n", 0, true, {.quality = 5, .trackingMode = 1, .distance = 5, .errorCode = 0}},
        {"g1q+00012345\r\n", 0, false, kBefore},
        {"g0o\r\n", 0, false, kBefore},
        {"", 0, false, kBefore},
    };
    const LineLog log{"ttyS0"};
    for (const Case& reply : cases) {
        FlsDeviceData data = kBefore;
        EXPECT_EQ(dimetix::TakeReading(AsBytes(reply.reply), reply.sensor, data, log), reply.answered) << reply.reply;
        EXPECT_EQ(+data.quality, +reply.data.quality) << reply.reply;
        EXPECT_EQ(+data.trackingMode, +reply.data.trackingMode) << reply.reply;
        EXPECT_FLOAT_EQ(+data.distance, +reply.data.distance) << reply.reply;
        EXPECT_EQ(+data.errorCode, +reply.data.errorCode) << reply.reply;
    }
}

TEST(DimetixReplies, AFrameMustBeLongEnoughMarkedAndEnded) {
    const LogCapture log{kLogDataError};
    std::string frames[] = {"g0q\r", "x0q+1\r\n", "g0q+1\r\r"};
    for (std::string& frame : frames) {
        EXPECT_TRUE(dimetix::CheckReply(std::as_writable_bytes(std::span{frame}), LineLog{"ttyS0"}).empty());
    }
    EXPECT_THAT(log.Text(), HasSubstr("Response is too short (4 bytes)"));
    EXPECT_THAT(log.Text(), HasSubstr("Invalid response marker (found \"x\", expected \"g\")"));
    EXPECT_THAT(log.Text(), HasSubstr("Invalid response terminator (found <0D><0D>, expected <0D><0A>)"));
    EXPECT_EQ(dimetix::CommandResult(AsBytes("g3@E255\r\n")), 255);
    EXPECT_EQ(dimetix::CommandResult(AsBytes("g3o\r\n")), 0);
    EXPECT_EQ(dimetix::CommandResult({}), -1);
}

class Dimetix : public testing::Test {
protected:
    Dimetix() {
        sensor.On("s0q\r\n", "g0q+00012345\r\n");
        sensor.On("s3o\r\n", "g3o\r\n");
        sensor.On("s3p\r\n", "g3@E255\r\n");
        sensor.On("s3f+0\r\n", "g3f\r\n");
    }
    ~Dimetix() override { FlsDeleteLine(line); }

    int Open() {
        SerialLineOptions options{.firstByteTimeout = 150, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10};
        FlsCheckLineOptions("", kFlsSerialLine, options);
        line = FlsCreateLine(1, kFlsSerialLine, sensor.Path(), options);
        return line;
    }

    FlsDeviceData Data(int number = 0) const {
        FlsDeviceData data{};
        EXPECT_EQ(FlsGetDeviceData(line, number, WritableBytesOf(data)), sizeof data);
        return data;
    }

    ScriptedPty sensor;
    int line = -1;
};

TEST_F(Dimetix, APolledSensorGivesItsDistanceAndGoesOfflineWhenSilent) {
    const LogCapture log;
    ASSERT_GE(Open(), 0);
    ASSERT_EQ(FlsCreateDevice(line, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return +Data().quality == 7; }));
    EXPECT_FLOAT_EQ(+Data().distance, 1234.5F);
    EXPECT_TRUE(log.WaitFor("Device 0 is online"));

    sensor.On("s0q\r\n", "g1q+00012345\r\n");
    EXPECT_TRUE(WaitUntil([&] { return +Data().quality == 0; })) << "another sensor's reply is no reply";
    EXPECT_TRUE(log.WaitFor("Device 0 is offline"));
    EXPECT_EQ(sensor.TimesReceived(AsBytes("s1q\r\n")), 0U) << "only sensors that were added are asked";
}

TEST_F(Dimetix, CommandsGoOutBetweenPollsAndTellTheSensorsAnswer) {
    ASSERT_GE(Open(), 0);
    ASSERT_EQ(FlsCreateDevice(line, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return FlsGetLineState(line) == 1; }));
    int result = 7;
    std::array<std::byte, kFlsCommandSize> reply{};
    int length = 0;
    EXPECT_GT(FlsLaserOn(line, 3, reply, &length, &result, nullptr), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(AsText(ByteView{reply}.first(length)), "g3o\r\n");
    EXPECT_GT(FlsLaserOff(line, 3, {}, nullptr, &result, nullptr), 0);
    EXPECT_EQ(result, 255);
    EXPECT_GT(FlsStartTracking(line, 3, 99, {}, nullptr, &result, nullptr), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sensor.TimesReceived(AsBytes("s3f+0\r\n")), 1U) << "seven bytes, whatever the third argument";
    EXPECT_GT(FlsStopClear(line, 3, {}, nullptr, &result, nullptr), 0);
    EXPECT_EQ(result, -1) << "no answer";

    const std::string tooLong(kFlsCommandSize + 1, 's');
    EXPECT_EQ(FlsSendCommand(line, AsBytes(tooLong), {}, nullptr, &result, nullptr), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
}

TEST_F(Dimetix, ALineThatIsNotWorkingFailsCommandsAtOnce) {
    ASSERT_GE(Open(), 0);
    ASSERT_TRUE(WaitUntil([&] { return FlsGetLineState(line) == 1; }));
    EXPECT_EQ(FlsEnableLine(line, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return FlsGetLineState(line) == 0; }));
    int result = 0;
    EXPECT_EQ(FlsLaserOn(line, 3, {}, nullptr, &result, nullptr), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(FlsEnableLine(line, 1), 0);
    EXPECT_TRUE(WaitUntil([&] { return FlsGetLineState(line) == 1; }));
}

// The test is the sensor here, so that the line's thread is known to be waiting for an answer.
TEST(DimetixQueue, ASecondCommandWhileOneIsQueuedIsRefused) {
    const Pty sensor;
    SerialLineOptions options{.firstByteTimeout = 30000, .lastByteTimeout = 20, .retryCount = 1, .scanDelay = 10};
    FlsCheckLineOptions("", kFlsSerialLine, options);
    const int line = FlsCreateLine(1, kFlsSerialLine, sensor.Path(), options);
    ASSERT_EQ(FlsCreateDevice(line, 0), 0);
    ASSERT_EQ(sensor.ReadText(5), "s0q\r\n");

    IpcEventRecord done{};
    IpcCreateEvent({}, 0, done);
    int first = 1;
    const int id = FlsLaserOn(line, 3, {}, nullptr, &first, &done);
    EXPECT_GT(id, 0);
    EXPECT_EQ(FlsGetCommandState(line, id), 0);
    int second = 1;
    EXPECT_EQ(FlsLaserOff(line, 3, {}, nullptr, &second, &done), 0);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEBUSY));

    sensor.Write("g0q+1\r\n");
    EXPECT_EQ(sensor.ReadText(5), "s3o\r\n");
    sensor.Write("g3o\r\n");
    ASSERT_EQ(IpcWaitEvent(done, 30000), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(FlsGetCommandState(line, id), 1);

    ASSERT_EQ(sensor.ReadText(5), "s0q\r\n") << "polling again, and waiting 30 s for the answer";
    const auto started = std::chrono::steady_clock::now();
    FlsDeleteLine(line);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds{15})
        << "a read in progress ends at once";
    IpcCloseEvent(done);
}

TEST_F(Dimetix, SensorsAndLinesAreCountedOnce) {
    ASSERT_GE(Open(), 0);
    EXPECT_EQ(FlsCreateLine(1, kFlsSerialLine, sensor.Path(), {}), line);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_EQ(FlsCreateLine(1, 2, "other", {}), -1);
    EXPECT_EQ(FlsCreateDevice(line, 4), 4);
    EXPECT_EQ(FlsCreateDevice(line, 4), 4);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
    EXPECT_EQ(FlsCreateDevice(line, 10), -1);
    EXPECT_EQ(FlsDeleteDevice(line, 4), 0);
    std::byte buffer[16];
    EXPECT_EQ(FlsGetDeviceData(line, 4, buffer), -1);
}

}  // namespace
}  // namespace velmora
