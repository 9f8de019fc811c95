#include "drivers/field/iec60870/asdu.h"

#include <cstdlib>

#include "core/points/point_liveness.h"
#include "platform/os/numbers.h"

namespace velmora::iec60870 {
namespace {

constexpr std::size_t kCountOffset = 1;
constexpr std::size_t kCauseOffset = 2;
constexpr int kSequenceBit = 0x80;
constexpr int kCauseBits = 0x3F;
constexpr int kNegativeBit = 0x40;
constexpr int kTestBit = 0x80;
constexpr int kBitsPerOctet = 8;

constexpr int kSharedQualityBits = 0xF0;
constexpr int kSelectBit = 0x80;
constexpr int kQualifierShift = 2;
constexpr int kQualifierBits = 0x1F;
constexpr int kDoubleBits = 0x03;
constexpr int kDoubleOff = 1;
constexpr int kDoubleOn = 2;

std::uint8_t CauseOctet(int cause, bool negative, bool test) {
    // The answers to a counter interrogation, which we do not have, go out as requested data.
    constexpr int kGeneralCounter = 37;
    constexpr int kFirstCounterGroup = 38;
    if (cause == kGeneralCounter || cause == kFirstCounterGroup) cause = kRequested;
    return static_cast<std::uint8_t>((cause & kCauseBits) | (negative ? kNegativeBit : 0) | (test ? kTestBit : 0));
}

template <class Field>
Field LowBits(double value) {
    return static_cast<Field>(TruncateClamped<std::int64_t>(value));
}

double CarriedValue(const TypeInfo& type, double value) {
    switch (type.form) {
        case ValueForm::SingleBit: return value != 0 ? 1 : 0;
        case ValueForm::DoubleBit:
            if (type.descriptor == Descriptor::Command) return value != 0 ? kDoubleOn : kDoubleOff;
            return LowBits<std::uint8_t>(value) & kDoubleBits;
        case ValueForm::Octet: return LowBits<std::uint8_t>(value);
        case ValueForm::Word: return LowBits<std::uint16_t>(value);
        case ValueForm::Bitstring: return LowBits<std::uint32_t>(value);
        case ValueForm::Float: return static_cast<float>(value);
        default: return 0;
    }
}

std::uint8_t DescriptorOctet(const TypeInfo& type, const Element& element) {
    if (type.descriptor == Descriptor::Quality) return element.quality;
    const int qualifier = type.SharesOctet() ? (element.qualifier & kQualifierBits) << kQualifierShift : 0;
    return static_cast<std::uint8_t>(qualifier | (element.select ? kSelectBit : 0));
}

void TakeDescriptor(const TypeInfo& type, std::uint8_t octet, Element& element) {
    if (type.descriptor == Descriptor::Quality) {
        element.quality = type.SharesOctet() ? octet & kSharedQualityBits : octet;
        return;
    }
    element.qualifier = type.SharesOctet() ? octet >> kQualifierShift & kQualifierBits : 0;
    element.select = (octet & kSelectBit) != 0;
}

double ReadValue(ByteReader& in, ValueForm form) {
    switch (form) {
        case ValueForm::Octet: return in.U8();
        case ValueForm::Word: return in.U16Le();
        case ValueForm::Bitstring: return in.U32Le();
        case ValueForm::Float: return in.F32Le();
        default: return 0;
    }
}

void WriteValue(ByteWriter& out, ValueForm form, double value) {
    switch (form) {
        case ValueForm::Octet: out.U8(LowBits<std::uint8_t>(value)); break;
        case ValueForm::Word: out.U16Le(LowBits<std::uint16_t>(value)); break;
        case ValueForm::Bitstring: out.U32Le(LowBits<std::uint32_t>(value)); break;
        case ValueForm::Float: out.F32Le(static_cast<float>(value)); break;
        default: break;
    }
}

}  // namespace

DataUnitId IecReadDataUnitId(ByteReader& in, IecFieldSizes sizes) {
    const int typeId = in.U8();
    const int structure = in.U8();
    const int cause = in.U8();
    return {.typeId = typeId,
            .sequence = (structure & kSequenceBit) != 0,
            .count = structure & kMostObjectsInAsdu,
            .cause = cause & kCauseBits,
            .negative = (cause & kNegativeBit) != 0,
            .test = (cause & kTestBit) != 0,
            .originator = sizes.cause > 1 ? in.U8() : 0,
            .commonAddress = IecReadAddress(in, sizes.commonAddress)};
}

void IecWriteDataUnitId(ByteWriter& out, const DataUnitId& head, IecFieldSizes sizes) {
    out.U8(static_cast<std::uint8_t>(head.typeId));
    out.U8(static_cast<std::uint8_t>((head.count & kMostObjectsInAsdu) | (head.sequence ? kSequenceBit : 0)));
    out.U8(CauseOctet(head.cause, head.negative, head.test));
    if (sizes.cause > 1) out.U8(static_cast<std::uint8_t>(head.originator));
    IecWriteAddress(out, sizes.commonAddress, head.commonAddress);
}

void SetObjectCount(std::span<std::byte> asdu, int count) {
    asdu[kCountOffset] = static_cast<std::byte>(count);
}

void SetCause(std::span<std::byte> asdu, int signedCause) {
    const bool test = (std::to_integer<int>(asdu[kCauseOffset]) & kTestBit) != 0;
    asdu[kCauseOffset] = std::byte{CauseOctet(std::abs(signedCause), signedCause < 0, test)};
}

int IecReadAddress(ByteReader& in, int size) {
    int address = 0;
    for (int i = 0; i < size; ++i) address |= in.U8() << (i * kBitsPerOctet);
    return address;
}

void IecWriteAddress(ByteWriter& out, int size, int address) {
    out.Append(BytesOf(address).first(size));
}

PointStatusWord IecQualityToStatus(std::uint8_t quality) {
    PointStatusWord status;
    status.Set(PointStatus::Simulated, (quality & (kBlocked | kSubstituted)) != 0);
    status.Set(PointStatus::Invalid, (quality & kInvalidValue) != 0);
    status.Set(PointStatus::ShortCircuit, (quality & kOverflow) != 0);
    return status;
}

std::uint8_t IecStatusToQuality(PointStatusWord status) {
    const PointLiveness liveness = PointLivenessOf(status);
    const std::uint8_t notTopical = liveness.old ? kNotTopical : 0;
    if (status.Has(PointStatus::Simulated)) return kBlocked | kSubstituted | notTopical;
    std::uint8_t quality = notTopical;
    if (liveness.unusable) quality |= kInvalidValue;
    if (status.HasAny(PointStatus::ShortCircuit | PointStatus::SensorBreak)) quality |= kOverflow;
    return quality;
}

Element ElementOf(const TypeInfo& type, const IecInfoObject& object) {
    Element element{.value = CarriedValue(type, object.value)};
    if (type.descriptor == Descriptor::Quality) TakeDescriptor(type, IecStatusToQuality(object.Quality()), element);
    if (type.tag == TimeTag::Cp24) element.time.inHour = IecEncodeCP24Time(object.time);
    if (type.tag == TimeTag::Cp56) element.time = IecEncodeCP56Time(object.time);
    return element;
}

Element ReadElement(ByteReader& in, const TypeInfo& type) {
    Element element;
    if (type.SharesOctet()) {
        const std::uint8_t octet = in.U8();
        element.value = octet & (type.form == ValueForm::SingleBit ? 1 : kDoubleBits);
        TakeDescriptor(type, octet, element);
    } else {
        element.value = ReadValue(in, type.form);
        if (type.descriptor != Descriptor::None) TakeDescriptor(type, in.U8(), element);
    }
    if (type.tag == TimeTag::Cp24) element.time.inHour = in.Read<Cp24Time>();
    if (type.tag == TimeTag::Cp56) element.time = in.Read<Cp56Time>();
    return element;
}

void WriteElement(ByteWriter& out, const TypeInfo& type, const Element& element) {
    if (type.SharesOctet()) {
        out.U8(LowBits<std::uint8_t>(element.value) | DescriptorOctet(type, element));
    } else {
        WriteValue(out, type.form, element.value);
        if (type.descriptor != Descriptor::None) out.U8(DescriptorOctet(type, element));
    }
    if (type.tag == TimeTag::Cp24) out.Write(element.time.inHour);
    if (type.tag == TimeTag::Cp56) out.Write(element.time);
}

}  // namespace velmora::iec60870
