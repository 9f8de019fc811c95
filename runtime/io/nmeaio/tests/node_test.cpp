// nmeaio on a running node: a receiver on a pty sends literal sentences, and points follow them.
#include <gmock/gmock.h>

#include "core/time/date_time.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora::nmea {
namespace {

constexpr int kNmeaInput = 44;

TEST(NmeaIo, SentencesReachTheirPointsAndSilenceMarksThemFaulty) {
    Pty receiver;
    NodeConfig config;
    config.AddTask(kNmeaInput, TaskGroup::Input);
    const DeviceRow port{kHwSerialPort, receiver.Path(), "FirstByteTimeout=800\r\nBluetooth=0"};
    const DeviceRow gp{501, "GP", "OfflineFilter=1"};
    const auto parameter = [&](std::string_view sentence, int number) -> DeviceRecord& {
        DeviceRecord& row = config.AddChain({port, gp, {502, sentence}, {kHwParameter, number}});
        row.ioType = IoType::Input;
        return row;
    };
    const auto satellite = [&](std::string_view sentence, int number, int field) -> DeviceRecord& {
        DeviceRecord& row = config.AddChain({port, gp, {502, sentence}, {503, number}, {kHwParameter, field}});
        row.ioType = IoType::Input;
        return row;
    };
    const PointRecord& altitude = config.AddInput("Altitude", TBasicType::Lreal, parameter("GGA", 7));
    const PointRecord& time = config.AddInput("Time", TBasicType::DateAndTime, parameter("GGA", 1));
    const PointRecord& speed = config.AddInput("Speed", TBasicType::Lreal, parameter("VTG", 3));
    const PointRecord& elevation = config.AddInput("Elevation", TBasicType::Dint, satellite("GSV", 2, 2));
    const PointRecord& beyond = config.AddInput("Beyond", TBasicType::Dint, satellite("GSV", 3, 1));
    const PointRecord& absent = config.AddInput("Absent", TBasicType::Dint, satellite("GSA", 1, 2));
    const PointRecord& used = config.AddInput("Used", TBasicType::Dint, satellite("GSA", 1, 5));
    const PointRecord& wrong = config.AddInput("Wrong", TBasicType::Dint, satellite("GSV", 40, 1));
    const PointRecord& rejected = config.AddInput("Rejected", TBasicType::Dint, parameter("GPRMC", 1));
    const PointRecord& online = config.AddDiagnostic(
        "Online", config.Get<DeviceRecord>(
                      config.Get<DeviceRecord>(config.Get<DeviceRecord>(altitude.deviceNo).parentNo).parentNo));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    EXPECT_TRUE(node.WaitForStatus(wrong, PointStatus::ConfigError));
    EXPECT_TRUE(node.WaitForStatus(rejected, PointStatus::ConfigError));
    EXPECT_TRUE(node.WaitForJournal("disabled: GPRMC - unsupported NMEA sentence"));
    const auto send = [&] {
        receiver.Write("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        receiver.Write("$GPVTG,054.7,T,034.4,M,005.5,N,,K,A\r\n");
        receiver.Write("$GPGSA,A,3,07,,,,,,,,,,,,2.5,1.3,2.1\r\n");
        receiver.Write("$GPGSV,1,1,02,01,40,083,46,02,17,308,41\r\n");
        receiver.Write("$GPGLL,4916.50,S,,,225444,A,A\r\n");
    };
    ASSERT_TRUE(WaitUntil([&] {
        send();
        return std::abs(node.Value(altitude) - 545.4) < 1e-3;
    })) << node.Journal();
    EXPECT_TRUE(node.WaitForValue(online, 1));
    EXPECT_TRUE(node.WaitForValue(speed, 5.5 * 1.852));
    EXPECT_TRUE(node.WaitForValue(elevation, 17));
    EXPECT_TRUE(node.WaitForValue(used, 1)) << "in the GSA list, not in view";
    EXPECT_TRUE(node.WaitForStatus(absent, PointStatus::IoError));
    EXPECT_TRUE(node.WaitForStatus(beyond, PointStatus::IoError));
    const double expected =
        DtEncodeDateTime({.year = 1899, .month = 12, .day = 31, .hour = 12, .minute = 35, .second = 19});
    EXPECT_NEAR(node.Value(time), expected, 1e-6) << "no RMC date yet";

    send();
    node.Signal(kNmeaInput, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("  GPGGA: quality 0x00FF"));
    EXPECT_TRUE(node.WaitForJournal("    Altitude   545.4\t\tGOOD\n"));
    EXPECT_TRUE(node.WaitForJournal("    SatsInUse  7 0 0 0 0 0 0 0 0 0 0 0\t\tGOOD\n"));
    EXPECT_TRUE(node.WaitForJournal("    SatPRN/SNR/Use  1/46/0 2/41/0\n"));
    ASSERT_TRUE(node.WaitForJournal("    Time       225444.000\t\tGOOD\n")) << node.Journal();
    const std::string journal = node.Journal();
    const std::string gll = journal.substr(journal.find("  GPGLL: quality 0x001D\n"));
    EXPECT_THAT(gll, testing::ContainsRegex("Latitude   4916.5000S\t\tGOOD\n[^\n]*Longitude  0.0000E\t\tBAD\n"))
        << "the longitude with its own quality";
    EXPECT_TRUE(node.WaitForValue(online, 0)) << "silent for longer than FirstByteTimeout";
    EXPECT_TRUE(node.WaitForStatus(altitude, PointStatus::IoError));
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
}  // namespace velmora::nmea
