#include "drivers/field/iec60870/types.h"

#include <array>

#include "drivers/field/iec60870/time_tags.h"

namespace velmora::iec60870 {
namespace {

using enum ValueForm;
constexpr Descriptor kQuality = Descriptor::Quality;
constexpr Descriptor kCommand = Descriptor::Command;
constexpr Descriptor kBare = Descriptor::None;
constexpr TimeTag kCp24 = TimeTag::Cp24;
constexpr TimeTag kCp56 = TimeTag::Cp56;

constexpr TypeInfo kTypes[] = {
    {1, "M_SP_NA_1", SingleBit, "spi", kQuality},
    {2, "M_SP_TA_1", SingleBit, "spi", kQuality, kCp24},
    {3, "M_DP_NA_1", DoubleBit, "dpi", kQuality},
    {4, "M_DP_TA_1", DoubleBit, "dpi", kQuality, kCp24},
    {5, "M_ST_NA_1"},
    {6, "M_ST_TA_1"},
    {7, "M_BO_NA_1", Bitstring, "bsi", kQuality},
    {8, "M_BO_TA_1", Bitstring, "bsi", kQuality, kCp24},
    {9, "M_ME_NA_1", Word, "nva", kQuality},
    {10, "M_ME_TA_1", Word, "nva", kQuality, kCp24},
    {11, "M_ME_NB_1", Word, "sva", kQuality},
    {12, "M_ME_TB_1", Word, "sva", kQuality, kCp24},
    {13, "M_ME_NC_1", Float, "r32", kQuality},
    {14, "M_ME_TC_1", Float, "r32", kQuality, kCp24},
    {15, "M_IT_NA_1"},
    {16, "M_IT_TA_1"},
    {17, "M_EP_TA_1"},
    {18, "M_EP_TB_1"},
    {19, "M_EP_TC_1"},
    {20, "M_PS_NA_1"},
    {21, "M_ME_ND_1", Word, "nva"},
    {30, "M_SP_TB_1", SingleBit, "spi", kQuality, kCp56},
    {31, "M_DP_TB_1", DoubleBit, "dpi", kQuality, kCp56},
    {32, "M_ST_TB_1"},
    {33, "M_BO_TB_1", Bitstring, "bsi", kQuality, kCp56},
    {34, "M_ME_TD_1", Word, "nva", kQuality, kCp56},
    {35, "M_ME_TE_1", Word, "sva", kQuality, kCp56},
    {36, "M_ME_TF_1", Float, "r32", kQuality, kCp56},
    {37, "M_IT_TB_1"},
    {38, "M_EP_TD_1"},
    {39, "M_EP_TE_1"},
    {40, "M_EP_TF_1"},
    {45, "C_SC_NA_1", SingleBit, "scs", kCommand},
    {46, "C_DC_NA_1", DoubleBit, "dcs", kCommand},
    {47, "C_RC_NA_1"},
    {48, "C_SE_NA_1", Word, "nva", kCommand},
    {49, "C_SE_NB_1", Word, "sva", kCommand},
    {50, "C_SE_NC_1", Float, "r32", kCommand},
    {51, "C_BO_NA_1", Bitstring, "bsi"},
    {58, "C_SC_TA_1", SingleBit, "scs", kCommand, kCp56},
    {59, "C_DC_TA_1", DoubleBit, "dcs", kCommand, kCp56},
    {60, "C_RC_TA_1"},
    {61, "C_SE_TA_1", Word, "nva", kCommand, kCp56},
    {62, "C_SE_TB_1", Word, "sva", kCommand, kCp56},
    {63, "C_SE_TC_1", Float, "r32", kCommand, kCp56},
    {64, "C_BO_TA_1", Bitstring, "bsi", kBare, kCp56},
    {70, "M_EI_NA_1"},
    {kInterrogation, "C_IC_NA_1", Octet, "qoi"},
    {101, "C_CI_NA_1"},
    {kRead, "C_RD_NA_1", None},
    {kClockSync, "C_CS_NA_1", None, "", kBare, kCp56},
    {105, "C_RP_NA_1"},
    {kDelayAcquisition, "C_CD_NA_1", Word, "time"},
    {107, "C_TS_TA_1"},
    {110, "P_ME_NA_1"},
    {111, "P_ME_NB_1"},
    {112, "P_ME_NC_1"},
    {113, "P_AC_NA_1"},
};

constexpr auto kTypesById = [] {
    constexpr std::size_t kIdCount = 128;
    std::array<TypeInfo, kIdCount> types{};
    for (const TypeInfo& type : kTypes) types[type.id] = type;
    return types;
}();

constexpr std::size_t SizeOf(ValueForm form) {
    switch (form) {
        case SingleBit:
        case DoubleBit:
        case Octet: return 1;
        case Word: return sizeof(std::uint16_t);
        case Bitstring: return sizeof(std::uint32_t);
        case Float: return sizeof(float);
        default: return 0;
    }
}

constexpr std::size_t SizeOf(TimeTag tag) {
    if (tag == TimeTag::None) return 0;
    return tag == kCp24 ? sizeof(Cp24Time) : sizeof(Cp56Time);
}

}  // namespace

std::size_t TypeInfo::ElementSize() const {
    const bool ownOctet = descriptor != kBare && !SharesOctet();
    return SizeOf(form) + (ownOctet ? 1 : 0) + SizeOf(tag);
}

const TypeInfo& TypeOf(int typeId) {
    return kTypesById[typeId > 0 && typeId < std::ssize(kTypesById) ? typeId : 0];
}

int UntimedType(int typeId) {
    // Types 1 to 16 are pairs of an untimed and a CP24 form; their CP56 forms follow from 30 on in the same order.
    constexpr int kLastPaired = 16;
    constexpr int kFirstWithCp56 = 30;
    constexpr int kLastWithCp56 = kFirstWithCp56 + kLastPaired / 2 - 1;
    if (typeId > 0 && typeId <= kLastPaired) return typeId % 2 == 0 ? typeId - 1 : typeId;
    if (typeId >= kFirstWithCp56 && typeId <= kLastWithCp56) return 2 * (typeId - kFirstWithCp56) + 1;
    return typeId;
}

std::string Mnemonic(int typeId) {
    const std::string_view mnemonic = TypeOf(typeId).mnemonic;
    return mnemonic.empty() ? std::to_string(typeId) : std::string{mnemonic};
}

std::string IecTypeIdName(int typeId) {
    constexpr int kFirstTimedCommand = 58;
    const bool timedCommand = typeId >= kFirstTimedCommand && typeId <= kLastProcessCommand;
    return timedCommand || typeId == kDelayAcquisition ? std::to_string(typeId) : Mnemonic(typeId);
}

}  // namespace velmora::iec60870
