// nmeaprobe: one NMEA-0183 receiver line; the latest data of each sentence of the GP talker, field by field.
#include <algorithm>

#include "drivers/field/nmea/nmea.h"
#include "platform/os/bytes.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr NmeaLineOptions kStart{.serial = {.baudRate = 4800,
                                            .dataBits = 8,
                                            .parity = 'N',
                                            .stopBits = 1,
                                            .firstByteTimeout = 3000,
                                            .lastByteTimeout = 100},
                                 .bluetooth = 1};

// One printed field: its line without the quality, and the bit that makes it good.
class Printer {
public:
    explicit Printer(std::uint16_t flags) : flags_{flags} {}

    template <class... Args>
    void Line(std::uint16_t bit, PrintfFormat<Args...> format, const Args&... args) const {
        Print("%s\t\t%s\n", StrPrintf(format, args...), flags_ & bit ? "GOOD" : "BAD");
    }

    void Time(std::string_view label, std::uint16_t bit, std::int32_t time) const {
        constexpr int kMillis = 1000;
        Line(bit, "%s%.6d.%.3d", label, time / kMillis, time % kMillis);
    }

    void Angle(std::string_view label, std::uint16_t bit, float value, char positive, char negative) const {
        Line(bit, "%s%.4f%c", label, static_cast<double>(std::abs(value)), value < 0 ? negative : positive);
    }

    void Char(std::string_view label, std::uint16_t bit, char value) const {
        Line(bit, "%s%c", label, value == '\0' ? '?' : value);
    }

private:
    std::uint16_t flags_;
};

void PrintRmc(const NmeaRmc& b) {
    const Printer p{b.flags};
    p.Time("GPRMC::Time       ", 0x1, b.time);
    p.Char("GPRMC::Status     ", 0x2, b.status);
    p.Angle("GPRMC::Latitude   ", 0x4, b.latitude, 'N', 'S');
    p.Angle("GPRMC::Longitude  ", 0x8, b.longitude, 'E', 'W');
    p.Line(0x10, "GPRMC::Speed      %.2f", static_cast<double>(b.speedKnots));
    p.Line(0x20, "GPRMC::Course     %.2f", static_cast<double>(b.course));
    p.Line(0x40, "GPRMC::Date       %.6d", b.date);
    p.Line(0x80, "GPRMC::MagVar     %.1f", static_cast<double>(b.magneticVariation));
    p.Char("GPRMC::Mode       ", 0x100, b.mode);
}

void PrintGga(const NmeaGga& b) {
    const Printer p{b.flags};
    p.Time("GPGGA::Time       ", 0x1, b.time);
    p.Angle("GPGGA::Latitude   ", 0x2, b.latitude, 'N', 'S');
    p.Angle("GPGGA::Longitude  ", 0x4, b.longitude, 'E', 'W');
    p.Line(0x8, "GPGGA::Quality    %d", static_cast<int>(b.quality));
    p.Line(0x10, "GPGGA::SatsInUse  %d", static_cast<int>(b.satellites));
    p.Line(0x20, "GPGGA::HDOP       %.1f", static_cast<double>(b.hdop));
    p.Line(0x40, "GPGGA::Altitude   %.1f", static_cast<double>(b.altitude));
    p.Line(0x80, "GPGGA::Geoid      %.1f", static_cast<double>(b.geoid));
    p.Line(0x100, "GPGGA::DGPSAge    %.1f", static_cast<double>(b.differentialAge));
    p.Line(0x200, "GPGGA::DGPSSta    %d", b.station);
}

void PrintGsa(const NmeaGsa& b) {
    const Printer p{b.flags};
    p.Char("GPGSA::SelMode    ", 0x1, b.mode);
    p.Line(0x2, "GPGSA::FixMode    %d", static_cast<int>(b.fix));
    std::string numbers;
    for (const std::uint8_t number : b.satellites) {
        if (!numbers.empty()) numbers += ' ';
        numbers += std::to_string(number);
    }
    p.Line(0x4, "GPGSA::SatsInUse  %s", numbers);
    p.Line(0x8, "GPGSA::PDOP       %.1f", static_cast<double>(b.pdop));
    p.Line(0x10, "GPGSA::HDOP       %.1f", static_cast<double>(b.hdop));
    p.Line(0x20, "GPGSA::VDOP       %.1f", static_cast<double>(b.vdop));
}

void PrintGsv(const NmeaGsv& b) {
    constexpr std::uint8_t kUsed = 0x40;
    Printer{b.flags}.Line(0x1, "GPGSV::SatsInView      %d", static_cast<int>(b.inView));
    std::string list;
    // The count comes from the wire: never past the 36 entries.
    const int shown = std::min<int>(b.inView, kNmeaSatellites);
    for (int i = 0; i < shown; ++i) {
        const NmeaSatellite& s = b.satellites[i];
        list += StrPrintf("%d/%d/%d ", s.number, s.snr, s.flags & kUsed ? 1 : 0);
    }
    Print("GPGSV::SatPRN/SNR/Use  %s\n", list);
}

void PrintGll(const NmeaGll& b) {
    const Printer p{b.flags};
    p.Angle("GPGLL::Latitude   ", 0x1, b.latitude, 'N', 'S');
    p.Angle("GPGLL::Longitude  ", 0x2, b.longitude, 'E', 'W');
    p.Time("GPGLL::Time       ", 0x4, b.time);
    p.Char("GPGLL::Status     ", 0x8, b.status);
    p.Char("GPGLL::Mode       ", 0x10, b.mode);
}

void PrintVtg(const NmeaVtg& b) {
    const Printer p{b.flags};
    p.Line(0x1, "GPVTG::Course     %.2f", static_cast<double>(b.courseTrue));
    p.Line(0x2, "GPVTG::CourseMag  %.2f", static_cast<double>(b.courseMagnetic));
    p.Line(0x4, "GPVTG::Speed      %.2f", static_cast<double>(b.speedKnots));
    p.Line(0x8, "GPVTG::SpeedKmh   %.2f", static_cast<double>(b.speedKmh));
    p.Char("GPVTG::Mode       ", 0x10, b.mode);
}

void PrintZda(const NmeaZda& b) {
    const Printer p{b.flags};
    p.Time("GPZDA::Time       ", 0x1, b.time);
    p.Line(0x2, "GPZDA::Day        %.2d", b.day);
    p.Line(0x4, "GPZDA::Month      %.2d", b.month);
    p.Line(0x8, "GPZDA::Year       %.4d", b.year);
    p.Line(0x10, "GPZDA::TzHours    %.2d", static_cast<int>(b.zoneHours));
    p.Line(0x20, "GPZDA::TzMinutes  %.2d", static_cast<int>(b.zoneMinutes));
}

void PrintGns(const NmeaGns& b) {
    const Printer p{b.flags};
    p.Time("GPGNS::Time       ", 0x1, b.time);
    p.Angle("GPGNS::Latitude   ", 0x2, b.latitude, 'N', 'S');
    p.Angle("GPGNS::Longitude  ", 0x4, b.longitude, 'E', 'W');
    p.Char("GPGNS::ModeGPS    ", 0x8, b.modes[0]);
    p.Char("GPGNS::ModeGLONASS ", 0x10, b.modes[1]);
    p.Char("GPGNS::Mode3      ", 0x20, b.modes[2]);
    p.Line(0x40, "GPGNS::SatsInUse  %d", static_cast<int>(b.satellites));
    p.Line(0x80, "GPGNS::HDOP       %.1f", static_cast<double>(b.hdop));
    p.Line(0x100, "GPGNS::Altitude   %.1f", static_cast<double>(b.altitude));
    p.Line(0x200, "GPGNS::Geoid      %.1f", static_cast<double>(b.geoid));
    p.Line(0x400, "GPGNS::DGPSAge    %.1f", static_cast<double>(b.differentialAge));
    p.Line(0x800, "GPGNS::DGPSSta    %d", b.station);
}

class NmeaProbe {
public:
    void Run() {
        PrintStartMenu();
        options_ = kStart;
        const std::string port = AskSerialLine(options_.serial);
        Line line{NmeaCreateLine(kProbeOwner, port, options_), port, NmeaDeleteLine};
        line.Announce();
        line_ = line.Handle();
        const auto printing = [this](auto print) {
            return [this, print] {
                NmeaLineData data{};
                Checked(NmeaGetLineData(line_, WritableBytesOf(data)), "Unable to get line data. Error code %d\n");
                Print("\n");
                print(data.talker[kNmeaGp]);
            };
        };
        line.Run({.changeOptions =
                      [this] {
                          AskSerialFormat(options_.serial, kStart.serial);
                          NmeaSetLineOptions(line_, options_);
                      },
                  .changeTimeouts =
                      [this] {
                          options_.serial.firstByteTimeout =
                              Ask("COM first byte timeout", kStart.serial.firstByteTimeout);
                          NmeaSetLineOptions(line_, options_);
                      },
                  .commands =
                      {
                          {'r', "Print GPRMC data", printing([](const NmeaTalkerData& t) { PrintRmc(t.rmc); })},
                          {'g', "Print GPGGA data", printing([](const NmeaTalkerData& t) { PrintGga(t.gga); })},
                          {'s', "Print GPGSA data", printing([](const NmeaTalkerData& t) { PrintGsa(t.gsa); })},
                          {'v', "Print GPGSV data", printing([](const NmeaTalkerData& t) { PrintGsv(t.gsv); })},
                          {'l', "Print GPGLL data", printing([](const NmeaTalkerData& t) { PrintGll(t.gll); })},
                          {'c', "Print GPVTG data", printing([](const NmeaTalkerData& t) { PrintVtg(t.vtg); })},
                          {'z', "Print GPZDA data", printing([](const NmeaTalkerData& t) { PrintZda(t.zda); })},
                          {'n', "Print GPGNS data", printing([](const NmeaTalkerData& t) { PrintGns(t.gns); })},
                      }});
    }

private:
    NmeaLineOptions options_;
    int line_ = -1;
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({NmeaSetLogProc}, [] { probe::NmeaProbe{}.Run(); });
}
