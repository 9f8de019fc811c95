#include "drivers/field/nmea/sentences.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace velmora::nmea {
namespace {

constexpr std::size_t kMostFields = 48;

class Fields {
public:
    explicit Fields(std::string_view text) {
        for (std::size_t start = 0; count_ < kMostFields;) {
            const std::size_t comma = text.find(',', start);
            fields_[count_++] = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }

    std::string_view operator[](std::size_t index) const {
        return index < count_ ? fields_[index] : std::string_view{};
    }

    std::optional<double> Real(std::size_t index) const {
        const std::string_view field = (*this)[index];
        if (field.empty()) return std::nullopt;
        const std::string text{field};
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
        return value;
    }

    std::optional<long> Integer(std::size_t index) const {
        const std::string_view field = (*this)[index];
        long value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (field.empty() || error != std::errc{}) return std::nullopt;
        (void)end;
        return value;
    }

    char Character(std::size_t index) const { return (*this)[index].empty() ? '\0' : (*this)[index][0]; }

private:
    std::array<std::string_view, kMostFields> fields_{};
    std::size_t count_ = 0;
};

template <class Field>
void Store(std::uint16_t& flags, std::uint16_t bit, Field& field, std::optional<Field> value) {
    if (!value) return;
    field = *value;
    flags |= bit;
}

template <class Field, class Number>
void StoreNumber(std::uint16_t& flags, std::uint16_t bit, Field& field, std::optional<Number> value) {
    if (value) Store(flags, bit, field, std::optional<Field>{static_cast<Field>(*value)});
}

void StoreChar(std::uint16_t& flags, std::uint16_t bit, char& field, char value) {
    if (value != '\0') Store(flags, bit, field, std::optional<char>{value});
}

// Read as a float, as receivers send it, but scaled as a double so that 123519.5 stays exact.
std::optional<std::int32_t> Time(const Fields& fields, std::size_t index) {
    const std::optional<double> value = fields.Real(index);
    if (!value) return std::nullopt;
    constexpr double kMillis = 1000;
    const double scaled = static_cast<double>(static_cast<float>(*value)) * kMillis;
    if (!(std::fabs(scaled) < 2e9)) return std::nullopt;
    return static_cast<std::int32_t>(scaled);
}

// The value, negative when the letter after it is the negative one.
std::optional<float> Signed(const Fields& fields, std::size_t index, char negative) {
    const std::optional<double> value = fields.Real(index);
    if (!value) return std::nullopt;
    return static_cast<float>(fields.Character(index + 1) == negative ? -*value : *value);
}

std::optional<float> Real(const Fields& fields, std::size_t index) {
    const std::optional<double> value = fields.Real(index);
    return value ? std::optional<float>{static_cast<float>(*value)} : std::nullopt;
}

// Only with the unit letter that belongs to it.
std::optional<float> WithUnit(const Fields& fields, std::size_t index, char unit) {
    return fields.Character(index + 1) == unit ? Real(fields, index) : std::nullopt;
}

std::optional<std::uint8_t> Byte(const Fields& fields, std::size_t index) {
    const std::optional<long> value = fields.Integer(index);
    return value ? std::optional<std::uint8_t>{static_cast<std::uint8_t>(*value)} : std::nullopt;
}

std::optional<std::int32_t> Int32(const Fields& fields, std::size_t index) {
    const std::optional<long> value = fields.Integer(index);
    return value ? std::optional<std::int32_t>{static_cast<std::int32_t>(*value)} : std::nullopt;
}

void ParseRmc(NmeaRmc& b, const Fields& f) {
    b = {};
    Store(b.flags, 0x1, b.time, Time(f, 0));
    StoreChar(b.flags, 0x2, b.status, f.Character(1));
    Store(b.flags, 0x4, b.latitude, Signed(f, 2, 'S'));
    Store(b.flags, 0x8, b.longitude, Signed(f, 4, 'W'));
    Store(b.flags, 0x10, b.speedKnots, Real(f, 6));
    Store(b.flags, 0x20, b.course, Real(f, 7));
    Store(b.flags, 0x40, b.date, Int32(f, 8));
    Store(b.flags, 0x80, b.magneticVariation, Signed(f, 9, 'W'));
    StoreChar(b.flags, 0x100, b.mode, f.Character(11));
}

void ParseGga(NmeaGga& b, const Fields& f) {
    b = {};
    Store(b.flags, 0x1, b.time, Time(f, 0));
    Store(b.flags, 0x2, b.latitude, Signed(f, 1, 'S'));
    Store(b.flags, 0x4, b.longitude, Signed(f, 3, 'W'));
    Store(b.flags, 0x8, b.quality, Byte(f, 5));
    Store(b.flags, 0x10, b.satellites, Byte(f, 6));
    Store(b.flags, 0x20, b.hdop, Real(f, 7));
    Store(b.flags, 0x40, b.altitude, WithUnit(f, 8, 'M'));
    Store(b.flags, 0x80, b.geoid, WithUnit(f, 10, 'M'));
    Store(b.flags, 0x100, b.differentialAge, Real(f, 12));
    Store(b.flags, 0x200, b.station, Int32(f, 13));
}

void ParseGsa(NmeaGsa& b, const Fields& f) {
    b = {};
    StoreChar(b.flags, 0x1, b.mode, f.Character(0));
    Store(b.flags, 0x2, b.fix, Byte(f, 1));
    for (std::size_t i = 0; i < std::size(b.satellites); ++i) Store(b.flags, 0x4, b.satellites[i], Byte(f, 2 + i));
    Store(b.flags, 0x8, b.pdop, Real(f, 14));
    Store(b.flags, 0x10, b.hdop, Real(f, 15));
    Store(b.flags, 0x20, b.vdop, Real(f, 16));
}

void ParseGsv(NmeaGsv& b, const Fields& f) {
    constexpr long kSentences = 9;
    constexpr std::size_t kPerSentence = 4;
    b.flags = 0;
    const std::optional<long> total = f.Integer(0);
    const std::optional<long> number = f.Integer(1);
    if (!total || !number || *total < 1 || *total > kSentences || *number < 1 || *number > kSentences) return;
    Store(b.flags, 0x1, b.inView, Byte(f, 2));
    for (std::size_t i = 0; i < kPerSentence; ++i) {
        NmeaSatellite& s = b.satellites[(*number - 1) * kPerSentence + i];
        const std::size_t at = 3 + i * 4;
        std::uint16_t flags = 0;
        s = {};
        Store(flags, 0x1, s.number, Byte(f, at));
        Store(flags, 0x2, s.elevation, Byte(f, at + 1));
        StoreNumber(flags, 0x4, s.azimuth, f.Integer(at + 2));
        Store(flags, 0x8, s.snr, Byte(f, at + 3));
        s.flags = static_cast<std::uint8_t>(flags);
    }
}

void ParseGll(NmeaGll& b, const Fields& f) {
    b = {};
    Store(b.flags, 0x1, b.latitude, Signed(f, 0, 'S'));
    Store(b.flags, 0x2, b.longitude, Signed(f, 2, 'W'));
    Store(b.flags, 0x4, b.time, Time(f, 4));
    StoreChar(b.flags, 0x8, b.status, f.Character(5));
    StoreChar(b.flags, 0x10, b.mode, f.Character(6));
}

void ParseVtg(NmeaVtg& b, const Fields& f) {
    b = {};
    Store(b.flags, 0x1, b.courseTrue, WithUnit(f, 0, 'T'));
    Store(b.flags, 0x2, b.courseMagnetic, WithUnit(f, 2, 'M'));
    Store(b.flags, 0x4, b.speedKnots, WithUnit(f, 4, 'N'));
    Store(b.flags, 0x8, b.speedKmh, WithUnit(f, 6, 'K'));
    StoreChar(b.flags, 0x10, b.mode, f.Character(8));
}

void ParseZda(NmeaZda& b, const Fields& f) {
    b = {};
    Store(b.flags, 0x1, b.time, Time(f, 0));
    Store(b.flags, 0x2, b.day, Int32(f, 1));
    Store(b.flags, 0x4, b.month, Int32(f, 2));
    Store(b.flags, 0x8, b.year, Int32(f, 3));
    StoreNumber(b.flags, 0x10, b.zoneHours, f.Integer(4));
    StoreNumber(b.flags, 0x20, b.zoneMinutes, f.Integer(5));
}

void ParseGns(NmeaGns& b, const Fields& f) {
    b = {};
    Store(b.flags, 0x1, b.time, Time(f, 0));
    Store(b.flags, 0x2, b.latitude, Signed(f, 1, 'S'));
    Store(b.flags, 0x4, b.longitude, Signed(f, 3, 'W'));
    // Only the first three letters count; a longer indicator is cut.
    const std::string_view modes = f[5];
    for (std::size_t i = 0; i < std::size(b.modes) && i < modes.size(); ++i) {
        StoreChar(b.flags, static_cast<std::uint16_t>(0x8 << i), b.modes[i], modes[i]);
    }
    Store(b.flags, 0x40, b.satellites, Byte(f, 6));
    Store(b.flags, 0x80, b.hdop, Real(f, 7));
    Store(b.flags, 0x100, b.altitude, Real(f, 8));
    Store(b.flags, 0x200, b.geoid, Real(f, 9));
    Store(b.flags, 0x400, b.differentialAge, Real(f, 10));
    Store(b.flags, 0x800, b.station, Int32(f, 11));
}

std::optional<int> TalkerOf(std::string_view address) {
    if (address.starts_with("GP")) return kNmeaGp;
    if (address.starts_with("GL")) return kNmeaGl;
    if (address.starts_with("GN")) return kNmeaGn;
    return std::nullopt;
}

}  // namespace

Framing SentenceReader::Take(char c) {
    switch (state_) {
        case State::Idle:
            if (c == '$') {
                address_.clear();
                data_.clear();
                sum_ = received_ = 0;
                digits_ = 0;
                state_ = State::Address;
            }
            return Framing::Pending;
        case State::Address:
            sum_ ^= static_cast<unsigned char>(c);
            if (c == ',' || c == '*') {
                state_ = c == '*' ? State::Checksum : State::Data;
                return Framing::Pending;
            }
            address_ += c;
            if (address_.size() > kLongestAddress) {
                overlong_ = address_.size();
                return End(Framing::AddressTooLong);
            }
            return Framing::Pending;
        case State::Data:
            if (c == '*') {
                state_ = State::Checksum;
                return Framing::Pending;
            }
            if (c == '\r') return End(Framing::Accepted);
            sum_ ^= static_cast<unsigned char>(c);
            data_ += c;
            if (data_.size() > kLongestData) {
                overlong_ = data_.size();
                return End(Framing::DataTooLong);
            }
            return Framing::Pending;
        case State::Checksum: {
            const bool digit = c >= '0' && c <= '9';
            const bool letter = c >= 'A' && c <= 'F';
            if (digit || letter) {
                received_ = received_ * 16 + (digit ? c - '0' : c - 'A' + 10);
                if (++digits_ < 2) return Framing::Pending;
            }
            return End(received_ == sum_ ? Framing::Accepted : Framing::BadChecksum);
        }
    }
    return Framing::Pending;
}

Framing SentenceReader::End(Framing framing) {
    state_ = State::Idle;
    return framing;
}

bool ApplySentence(NmeaLineData& data, std::string_view address, std::string_view text) {
    const std::optional<int> talker = TalkerOf(address);
    if (!talker) return false;
    NmeaTalkerData& block = data.talker[*talker];
    const Fields fields{text};
    const std::string_view type = address.substr(2, 3);
    if (type == "RMC") ParseRmc(block.rmc, fields);
    if (type == "GGA") ParseGga(block.gga, fields);
    if (type == "GSA") ParseGsa(block.gsa, fields);
    if (type == "GSV") ParseGsv(block.gsv, fields);
    if (type == "GLL") ParseGll(block.gll, fields);
    if (type == "VTG") ParseVtg(block.vtg, fields);
    if (type == "ZDA") ParseZda(block.zda, fields);
    if (type == "GNS") ParseGns(block.gns, fields);
    MarkUsedSatellites(block);
    data.talkers |= 1U << *talker;
    return true;
}

void MarkUsedSatellites(NmeaTalkerData& talker) {
    constexpr std::uint8_t kUsed = 0x40;
    constexpr std::uint8_t kNumbered = 0x1;
    constexpr std::uint16_t kGsaListed = 0x4;
    // The numbers of a list that the silence has cleared are still there, but no longer tell anything.
    const bool listed = talker.gsa.flags & kGsaListed;
    const int inView = std::min<int>(talker.gsv.inView, kNmeaSatellites);
    for (int i = 0; i < inView; ++i) {
        NmeaSatellite& satellite = talker.gsv.satellites[i];
        if (!(satellite.flags & kNumbered)) continue;
        const bool used =
            listed && std::ranges::find(talker.gsa.satellites, satellite.number) != std::end(talker.gsa.satellites);
        satellite.flags = static_cast<std::uint8_t>(used ? satellite.flags | kUsed : satellite.flags & ~kUsed);
    }
}

}  // namespace velmora::nmea
