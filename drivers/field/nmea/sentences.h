// NMEA-0183 sentences: the reader that cuts "$", address, data and checksum out of a byte stream, and the parsers that
// store a sentence's fields into the line record. No I/O.
#pragma once

#include <string>
#include <string_view>

#include "drivers/field/nmea/nmea.h"

namespace velmora::nmea {

enum class Framing { Pending, Accepted, AddressTooLong, DataTooLong, BadChecksum };

class SentenceReader {
public:
    static constexpr std::size_t kLongestAddress = 7;
    static constexpr std::size_t kLongestData = 95;

    Framing Take(char c);
    void Restart() { state_ = State::Idle; }

    // Of the sentence just ended.
    const std::string& Address() const { return address_; }
    const std::string& Data() const { return data_; }
    unsigned Received() const { return received_; }
    unsigned Computed() const { return sum_; }
    std::size_t Overlong() const { return overlong_; }

private:
    enum class State { Idle, Address, Data, Checksum };

    Framing End(Framing framing);

    State state_ = State::Idle;
    std::string address_;
    std::string data_;
    unsigned sum_ = 0;
    unsigned received_ = 0;
    int digits_ = 0;
    std::size_t overlong_ = 0;
};

// Stores an accepted sentence; false when its talker is none of GP, GL and GN.
bool ApplySentence(NmeaLineData& data, std::string_view address, std::string_view fields);

// The twelve GSA numbers mark the satellites of the GSV list as used.
void MarkUsedSatellites(NmeaTalkerData& talker);

}  // namespace velmora::nmea
