// The words under which editors, actions and conditions name the fields, status bits and input/output types of a
// point, and the captions of the virtual machine's stop reasons, access modes and errors.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/ident_map.h"

namespace velmora {

class TStringList;

inline constexpr std::uint32_t kStatusBitsMask = 0x803FBFFF;
// The bits that an operator may set or clear by a command.
inline constexpr std::uint32_t kUserStatusMask = 0x003F0000;

std::optional<std::int32_t> IdentToPointField(std::string_view text);
std::string PointFieldToIdentText(std::int32_t field);  // empty for an unknown id
std::optional<std::string> PointFieldIntToIdent(std::int32_t field);
void GetPointFieldIdents(const std::function<void(std::string_view)>& receive);
// Captions with their ids as objects, in the order lists offer them.
void GetPointFieldNames(TStringList& names);
void GetValuePointFieldNames(TStringList& names);
bool IsTextPointField(std::int32_t field);
bool IsValidPointFieldId(std::int32_t field);
std::string PointIoTypeToStr(int ioType);

inline std::uint32_t GetStatusBitsMask() {
    return kStatusBitsMask;
}
inline std::uint32_t GetUserStatusMask() {
    return kUserStatusMask;
}
void EnumStatusBitCaptions(const std::function<void(std::string_view)>& receive);
std::uint32_t IdentToStatusBit(std::string_view shortName);
std::string StatusBitToCaption(std::uint32_t mask);
std::string StatusBitToStr(std::uint32_t mask);
// The short names of the set bits, lowest first, joined by ", ".
std::string StatusesToStr(std::uint32_t status);

TIdentMap VmStopReasonCaptions();
TIdentMap VmAccessModeCaptions();
TIdentMap VmErrorCaptions();

}  // namespace velmora
