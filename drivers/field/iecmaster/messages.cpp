#include "drivers/field/iecmaster/messages.h"

#include "core/time/date_time.h"
#include "drivers/field/iec60870/asdu_text.h"
#include "drivers/field/iecmaster/iecmaster.h"

namespace velmora::iec60870 {
namespace {

constexpr int kCp24ToleranceMs = 30 * kMsPerMinute;

bool IsKnownToMaster(const TypeInfo& type) {
    return type.IsCoded() && type.id != kDelayAcquisition;
}

double TimeOf(const TypeInfo& type, const Element& element, double now) {
    if (type.tag == TimeTag::Cp24) return IecCompleteCP24Time(element.time.inHour, kCp24ToleranceMs, now);
    return type.tag == TimeTag::Cp56 && type.id != kClockSync ? IecDecodeCP56Time(element.time) : now;
}

IecInfoObject ObjectOf(const DataUnitId& head, int address, const Element& element, double now) {
    IecInfoObject object{.typeId = head.typeId,
                         .commonAddress = head.commonAddress,
                         .objectAddress = address,
                         .time = TimeOf(TypeOf(head.typeId), element, now),
                         .value = element.value,
                         .status = head.SignedCause(),
                         .select = element.select ? 1 : 0};
    if (IsMonitored(head.typeId)) object.SetQuality(IecQualityToStatus(element.quality));
    return object;
}

}  // namespace

std::string IecCommandIrp::Describe(ByteView request) {
    const IecInfoObject object = From(request).object;
    return StrPrintf("type %d, ca %u, ioa %u, value %g", object.typeId, object.commonAddress, object.objectAddress,
                     object.value);
}

IecCommandIrp IecCommandIrp::ForRequest(int bit, int commonAddress) {
    if (bit == kIecRequestClockSync) return {{.typeId = kClockSync, .commonAddress = commonAddress}};
    return {{.typeId = kInterrogation, .commonAddress = commonAddress, .value = static_cast<double>(bit)}};
}

Bytes BuildCommand(const IecCommandIrp& command, IecFieldSizes sizes, double now, const LineLog& log) {
    IecInfoObject object = command.object;
    const TypeInfo& type = TypeOf(object.typeId);
    if (!IsKnownToMaster(type) || IsMonitored(type.id)) {
        log.Rejected("Unsupported object type %d", object.typeId);
        return {};
    }
    if (type.id == kInterrogation) object.value += kStationInterrogation;
    if (type.id == kClockSync) object.time = now;
    Element element = ElementOf(type, object);
    element.qualifier = command.qualifier;
    element.select = command.select;

    const DataUnitId head{
        .typeId = type.id, .cause = type.id == kRead ? kRequested : kActivation, .commonAddress = object.commonAddress};
    Bytes asdu;
    ByteWriter out{asdu};
    IecWriteDataUnitId(out, head, sizes);
    IecWriteAddress(out, sizes.objectAddress, object.objectAddress);
    WriteElement(out, type, element);
    log.Debug("Send %s packet, %s%s", type.mnemonic, AddressText(head, object.objectAddress),
              ElementText(type, element));
    return asdu;
}

ObjectReader::ObjectReader(ByteView asdu, IecFieldSizes sizes)
    : in_{asdu},
      size_{asdu.size()},
      sizes_{sizes},
      head_{IecReadDataUnitId(in_, sizes)},
      firstAddress_{IecReadAddress(in_, sizes.objectAddress)},
      hasHead_{in_.Ok()} {}

std::size_t ObjectReader::ObjectsSize(const TypeInfo& type) const {
    if (head_.count == 0) return 0;
    const std::size_t each = type.ElementSize();
    const std::size_t later = head_.sequence ? each : static_cast<std::size_t>(sizes_.objectAddress) + each;
    return each + static_cast<std::size_t>(head_.count - 1) * later;
}

int ObjectReader::ReadInto(IecObjects& objects, std::size_t capacity, double now, const LineLog& log) {
    const TypeInfo& type = TypeOf(head_.typeId);
    if (!IsKnownToMaster(type)) {
        log.Rejected("Receive %s packet, %s", IecTypeIdName(head_.typeId), AddressText(head_, firstAddress_));
        log.Rejected("Unsupported object type %d", head_.typeId);
        log.Print(kLogWarning, "Lost %d objects due to unknown object size", head_.count);
        return 0;
    }
    if (in_.Remaining() < ObjectsSize(type)) {
        log.Rejected("Packet is too short (%d bytes) for %d objects, ignored", size_, head_.count);
        return 0;
    }
    const bool logged = LogEnabled(kLogDebug);
    int stored = 0;
    for (; stored < head_.count; ++stored) {
        if (objects.size() >= capacity) {
            log.Print(kLogWarning, "Lost %d objects due to buffer owerflow", head_.count - stored);
            break;
        }
        const bool counted = stored == 0 || head_.sequence;
        const int address = counted ? firstAddress_ + stored : IecReadAddress(in_, sizes_.objectAddress);
        const Element element = ReadElement(in_, type);
        if (!in_.Ok()) break;

        objects.push_back(ObjectOf(head_, address, element, now));
        if (logged) {
            log.Debug("Receive %s %s, %s%s", type.mnemonic, IsMonitored(type.id) ? "object" : "packet",
                      AddressText(head_, address), ElementText(type, element));
        }
    }
    return stored;
}

}  // namespace velmora::iec60870
