// What a receiver sends: any bytes through the sentence reader, and every accepted sentence into the record, also
// under each supported address.
#include <cstdlib>

#include "drivers/field/nmea/sentences.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NmeaLineData record{};
    nmea::SentenceReader reader;
    const std::string_view input{reinterpret_cast<const char*>(data), size};
    for (const char c : input) {
        if (reader.Take(c) != nmea::Framing::Accepted) continue;
        if (reader.Address().size() > nmea::SentenceReader::kLongestAddress ||
            reader.Data().size() > nmea::SentenceReader::kLongestData)
            std::abort();
        nmea::ApplySentence(record, reader.Address(), reader.Data());
    }
    for (const std::string_view address : {"GPRMC", "GPGGA", "GPGSA", "GPGSV", "GLGLL", "GLVTG", "GNZDA", "GNGNS"}) {
        nmea::ApplySentence(record, address, input.substr(0, 120));
    }
    return 0;
}
