#include "drivers/field/iec60870/asdu_text.h"

#include "core/text/printf.h"
#include "platform/os/numbers.h"

namespace velmora::iec60870 {
namespace {

constexpr std::pair<QualityBit, std::string_view> kQualityNames[] = {
    {kOverflow, "OV "}, {kBlocked, "BL "}, {kSubstituted, "SB "}, {kNotTopical, "NT "}, {kInvalidValue, "IV "},
};

std::string ValueText(const TypeInfo& type, double value) {
    if (type.valueName.empty()) return {};
    if (type.form == ValueForm::Float) return StrPrintf(", %s %g", type.valueName, value);

    const auto number = TruncateClamped<std::uint32_t>(value);
    if (type.form == ValueForm::Bitstring) return StrPrintf(", %s 0x%08X", type.valueName, number);
    return StrPrintf(", %s %d%s", type.valueName, number, type.id == kDelayAcquisition ? " ms" : "");
}

std::string QualityText(std::uint8_t quality) {
    std::string text = ", qds ";
    for (const auto& [bit, name] : kQualityNames) {
        if ((quality & bit) != 0) text += name;
    }
    return text;
}

}  // namespace

std::string AddressText(const DataUnitId& head, int objectAddress) {
    return StrPrintf("type %d, cot %d, ca %d, ioa %d", head.typeId, head.SignedCause(), head.commonAddress,
                     objectAddress);
}

std::string ElementText(const TypeInfo& type, const Element& element) {
    std::string text = ValueText(type, element.value);
    if (type.descriptor == Descriptor::Quality) text += QualityText(element.quality);
    if (type.descriptor == Descriptor::Command) {
        if (type.SharesOctet()) text += StrPrintf(", qu %d", element.qualifier);
        text += StrPrintf(", se %d", element.select ? 1 : 0);
    }
    if (type.tag == TimeTag::Cp24) text += ", time " + IecFormatCP24Time(element.time.inHour);
    if (type.tag == TimeTag::Cp56) text += ", time " + IecFormatCP56Time(element.time);
    return text;
}

}  // namespace velmora::iec60870
