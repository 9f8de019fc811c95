// The ASDUs of a controlling station: the commands that it builds, and the objects that it makes of what it receives.
// No I/O and no clock.
#pragma once

#include "drivers/common/line_log.h"
#include "drivers/field/iec60870/asdu.h"

namespace velmora::iec60870 {

struct IecCommandIrp {
    // It lies in the line's request queue as plain bytes.
    static IecCommandIrp From(ByteView request) { return ByteReader{request}.Read<IecCommandIrp>(); }
    static std::string Describe(ByteView request);

    // What a bit of a device's requests stands for.
    static IecCommandIrp ForRequest(int bit, int commonAddress);

    IecInfoObject object{};
    int qualifier = 0;
    bool select = false;
};

// Empty for a type that cannot be sent.
Bytes BuildCommand(const IecCommandIrp& command, IecFieldSizes sizes, double now, const LineLog& log);

// The objects of a received ASDU, one at a time.
class ObjectReader {
public:
    ObjectReader(ByteView asdu, IecFieldSizes sizes);

    // False when the ASDU does not hold its head and first address.
    bool HasHead() const { return hasHead_; }
    const DataUnitId& Head() const { return head_; }

    // Appends the objects until `objects` has `capacity` of them, and returns how many. An ASDU that is too short for
    // as many as its head announces gives none: its octets cannot be told apart.
    int ReadInto(IecObjects& objects, std::size_t capacity, double now, const LineLog& log);

private:
    // The octets after the first address that the announced objects take.
    std::size_t ObjectsSize(const TypeInfo& type) const;

    ByteReader in_;
    std::size_t size_;
    IecFieldSizes sizes_;
    DataUnitId head_;
    int firstAddress_;
    bool hasHead_;
};

}  // namespace velmora::iec60870
