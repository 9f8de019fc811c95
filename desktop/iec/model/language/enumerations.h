// The vocabulary of the language model, and the texts under which editors and messages show it.
// The enumerators carry their own prefixes, so they are usable without their type's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/components/type_info.h"
#include "runtime/plcvm/lib/image/image.h"

namespace velmora {

VELMORA_ENUM_NAMES(TTypeClass, tcNone, tcBasic, tcEnum, tcSubrange, tcString, tcArray, tcStruct, tcBlock);
VELMORA_ENUM(TCalcBase, cbDec, cbBin, cbHex, cbOct);
VELMORA_ENUM(TVarClass, vcNone, vcEmbedded, vcGlobal, vcLocal, vcIn, vcOut);
VELMORA_ENUM(TConstClass, ccNone, ccEmbedded, ccGlobal, ccLocal);
VELMORA_ENUM(TUnitClass, ucNone, ucFunction, ucBlock, ucProgram);
VELMORA_ENUM(TUnitKind, ukNone, ukStd, ukLib, ukUser, ukVelLib, ukExtLib);
VELMORA_ENUM(TCompilerParam, cpEnableLoops, cpInDisconnect, cpOutDisconnect, cpComplexVarDelete, cpLeaveAutoFbdVars,
             cpMakePointLinkErrors, cpCalcConstExpressions, cpPackTree, cpPackGraph, cpLocalOptimize,
             cpCommonExpressions, cpLoopsOptimize);

using enum TTypeClass;
using enum TCalcBase;
using enum TVarClass;
using enum TConstClass;
using enum TUnitClass;
using enum TUnitKind;
using enum TCompilerParam;

using TCompilerParams = EnumSet<TCompilerParam>;
inline constexpr TCompilerParams kDefaultCompilerParams{
    cpEnableLoops,         cpInDisconnect,         cpOutDisconnect, cpLeaveAutoFbdVars,
    cpMakePointLinkErrors, cpCalcConstExpressions, cpPackTree};

// These two are stored as numbers.
enum class TPinParam : std::uint8_t { None, Not, RisingEdge, FallingEdge };
enum class IecLangType : std::int32_t { None, Sfc, Il, St, Ld, Fbd, Sd };
const TypeInfo& DescribeType(TypeTag<TPinParam>);
const TypeInfo& DescribeType(TypeTag<IecLangType>);

// How a variable or constant is bound to a point: a set of these bits.
using IecPointAccess = std::int32_t;
inline constexpr IecPointAccess kPointAccessRead = 1;
inline constexpr IecPointAccess kPointAccessWrite = 2;

// What an identifier denotes.
enum class IecNameKind : std::uint8_t {
    ReservedWord = 1,
    EmbeddedType,
    EmbeddedEnumValue,
    EmbeddedConst,
    EmbeddedFunction,
    EmbeddedBlock,
    EmbeddedVar,
    Library = 8,
    LibraryType,
    LibraryEnumValue,
    LibraryConst,
    LibraryFunction,
    LibraryBlock,
    LibraryVar,
    LibFunctionName = 15,
    LibFunctionConst,
    LibFunctionInput,
    LibFunctionOutput,
    LibFunctionLocal,
    LibBlockName = 20,
    LibBlockConst,
    LibBlockInput,
    LibBlockOutput,
    LibBlockLocal,
    Program = 25,
    GlobalType,
    GlobalEnumValue,
    GlobalConst,
    GlobalFunction,
    GlobalBlock,
    GlobalVar,
    UserFunctionName = 32,
    UserFunctionConst,
    UserFunctionInput,
    UserFunctionOutput,
    UserFunctionLocal,
    UserBlockName = 37,
    UserBlockConst,
    UserBlockInput,
    UserBlockOutput,
    UserBlockLocal,
    HostFunction = 42,
    HostBlock,
    ExternalFunction,
    ExternalBlock,
};

// What stands for a type or value that cannot be found.
inline constexpr std::string_view kUnknownText = "(unknown)";

std::string TypeClassToStr(TTypeClass typeClass);
std::string VarClassToStr(TVarClass varClass);
std::string ConstClassToStr(TConstClass constClass);
std::string UnitKindToStr(TUnitKind kind);
std::string LangTypeToStr(IecLangType language);
std::string IdentKindToStr(IecNameKind kind);

// Texts are read without regard to letter case; an empty one is 0, and a code's number stands for the code.
std::string PointAccessToStr(IecPointAccess access);
std::optional<IecPointAccess> StrToPointAccess(std::string_view text);
std::optional<IecPointAccess> StrToConstPointAccess(std::string_view text);
void FillPointAccessList(TStringList& list);
void FillConstPointAccessList(TStringList& list);

std::string PinNegationToStr(TPinParam negation);
std::optional<TPinParam> StrToPinNegation(std::string_view text);
void FillPinNegationList(TStringList& list, EnumSet<TPinParam> allowed);

constexpr std::uint32_t MakeVarAddr(std::uint16_t index, std::uint16_t segment) {
    return std::uint32_t{segment} << 16 | index;
}

// Throws EListError, with the model's own message, unless 0 <= index < count.
void CheckModelIndex(int index, int count);

}  // namespace velmora
