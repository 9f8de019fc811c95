// The user data of the replies to data requests, and how far the master has read each class.
// Classes 1 and 2 carry changes with their time; class 3 and DATA ALL carry values. Hold the image's lock.
#pragma once

#include "drivers/field/frameslave/image.h"
#include "platform/os/bytes.h"

namespace velmora::ft3 {

// Units of 200 ms since 2000. They no longer fit a signed number, and from 2027 on they wrap.
std::uint32_t Ft3Time(double utc);

class DataReplies {
public:
    explicit DataReplies(const Image& image) : image_{image} {}

    // For ASK NEW DATA.
    Bytes Summary(double now) const;

    // Without records these give the class octet alone. Changes that do not fit are left for the next request.
    Bytes TakeClass(int dataClass, double now);
    Bytes All(double now) const;

private:
    struct News {
        std::vector<KeyedRecord> records;
        bool fromLastValues = false;
    };

    News NewsOf(int dataClass) const;
    int RingCount(int dataClass) const;
    void TraceRingCounts() const;
    std::size_t CountNews(int dataClass) const;

    // Returns how many of the records fitted.
    std::size_t Encode(int classOctet, double now, std::span<const KeyedRecord> records, bool timed, Bytes& data) const;

    const Image& image_;
    ByDataClass<double> lastKeys_{kNoKey, kNoKey, kNoKey};
};

}  // namespace velmora::ft3
