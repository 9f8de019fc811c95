#include "tests/support/iec/program_builder.h"

#include <algorithm>
#include <stdexcept>

#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/iec/model/values/literals.h"
#include "platform/base/format.h"

namespace velmora::test {
namespace {

const TDataType& TypeNamed(std::string_view name, const TCustomUnitContainer& unit) {
    const TProgram* const owner = GetOwnerProgram(unit);
    const TDataType* const type = FindTypeByName(name, owner != nullptr ? owner : &unit);
    if (type == nullptr) throw std::invalid_argument{Format("no type is named %s", name)};
    return *type;
}

TIecValue ParseValue(std::string_view text, IecTypeNo typeNo) {
    TIecValue value{};
    StrToTypedValue(text, typeNo, value);
    return value;
}

void SetInitialValue(TCustomDeclaration& declaration, std::string_view text) {
    if (text.empty()) return;
    const TDataType& type = GetRootType(*declaration.FindType());
    TCustomInitValue& holder = declaration.InitValue();
    if (const TEnumDataTypeContainer* const enumeration = type.AsEnum()) {
        const int ordinal = enumeration->IndexOfEnum(text);
        if (ordinal < 0) throw std::invalid_argument{Format("%s has no value %s", type.TypeName(), text)};
        holder.SetOrdValue(ordinal);
    } else if (const TArrayDataTypeContainer* const array = type.AsArray()) {
        for (int index = 0; !text.empty(); ++index) {
            const std::string_view element = text.substr(0, text.find(','));
            holder.SetArrayValue(index, ParseValue(element, array->GetElementBasicTypeNo()));
            text.remove_prefix(std::min(element.size() + 1, text.size()));
        }
    } else {
        holder.SetValue(ParseValue(text, type.TypeClass() == tcSubrange ? kDintType : type.TypeNo()));
    }
}

std::string_view KeywordOf(TUnitClass unitClass) {
    if (unitClass == ucProgram) return "PROGRAM";
    return unitClass == ucFunction ? "FUNCTION" : "FUNCTION_BLOCK";
}

UnitBuilder StartUnit(TCustomUnitContainer& unit) {
    unit.SetLangType(IecLangType::St);
    return UnitBuilder{unit}.Body("");
}

}  // namespace

UnitBuilder& UnitBuilder::Var(std::string_view name, std::string_view type, std::string_view value) {
    const TCustomUnitTemplate& unit = *unit_->Template();
    SetInitialValue(Declare(unit.Locals(), name, unit.UnitClass() == ucProgram ? vcGlobal : vcLocal, type), value);
    return *this;
}

UnitBuilder& UnitBuilder::Input(std::string_view name, std::string_view type, TPinParam pin) {
    Declare(unit_->Template()->Inputs(), name, vcIn, type).SetPinParam(pin);
    return *this;
}

UnitBuilder& UnitBuilder::Output(std::string_view name, std::string_view type, TPinParam pin) {
    Declare(unit_->Template()->Outputs(), name, vcOut, type).SetPinParam(pin);
    return *this;
}

UnitBuilder& UnitBuilder::Const(std::string_view name, std::string_view type, std::string_view value) {
    const TCustomUnitTemplate& unit = *unit_->Template();
    TConstList& list = unit.Consts();
    last_ = &list.GetItem(list.AddNewConst(name, kLrealType, unit.UnitClass() == ucProgram ? ccGlobal : ccLocal));
    last_->SetTypeNo(TypeNamed(type, *unit_).TypeNo());
    SetInitialValue(*last_, value);
    return *this;
}

UnitBuilder& UnitBuilder::Reads(std::int32_t pointId, std::int32_t field) {
    return Bind(pointId, field, kPointAccessRead);
}

UnitBuilder& UnitBuilder::Writes(std::int32_t pointId, std::int32_t field) {
    return Bind(pointId, field, kPointAccessWrite);
}

UnitBuilder& UnitBuilder::Body(std::string_view statements) {
    const std::string_view keyword = KeywordOf(unit_->Template()->UnitClass());
    return Text(Format("%s %s\n%s\nEND_%s;", keyword, unit_->GetProgramName(), statements, keyword));
}

UnitBuilder& UnitBuilder::Text(std::string_view text) {
    unit_->SetStSourceText(text);
    return *this;
}

UnitBuilder& UnitBuilder::Diagram(std::string_view text) {
    unit_->SetLangType(IecLangType::Fbd);
    unit_->SetFbdSourceText(text);
    return *this;
}

TCustomVar& UnitBuilder::Declare(TVarList& list, std::string_view name, TVarClass varClass, std::string_view type) {
    TCustomVar& variable = list.GetItem(list.AddVar(name, varClass, TypeNamed(type, *unit_).TypeNo()));
    last_ = &variable;
    return variable;
}

UnitBuilder& UnitBuilder::Bind(std::int32_t pointId, std::int32_t field, IecPointAccess access) {
    if (last_ == nullptr) throw std::logic_error{"nothing was declared that could be bound"};
    last_->SetPointId(pointId);
    last_->SetPointField(field);
    last_->SetPointAccess(last_->PointAccess() | access);
    return *this;
}

ProgramBuilder::ProgramBuilder(std::string_view name) {
    program_->SourceFormatVersion = kCurrentSourceFormatVersion;
    program_->SetProgramName(name);
    StartUnit(*program_);
}

void ProgramBuilder::AddEnum(std::string_view name, const std::vector<std::string>& values) {
    TStringList names;
    for (const std::string& value : values) names.Add(value);
    NewType(name, tcEnum).AsEnum()->SetEnums(names);
}

void ProgramBuilder::AddSubrange(std::string_view name, std::int32_t low, std::int32_t high) {
    NewType(name, tcSubrange).AsSubrange()->SetBounds(low, high);
}

void ProgramBuilder::AddArray(std::string_view name, std::string_view elementType,
                              const std::vector<VmArrayBounds>& bounds) {
    TArrayShape shape{.dimCount = 0};
    for (const VmArrayBounds& range : bounds) shape.dims.at(shape.dimCount++) = {range.low, range.high - range.low + 1};
    TArrayDataTypeContainer& array = *NewType(name, tcArray).AsArray();
    array.SetElementTypeNo(TypeNamed(elementType, *program_).TypeNo());
    array.SetShape(shape);
}

void ProgramBuilder::AddDerived(std::string_view name, std::string_view parentType) {
    TTypeList& types = program_->Types();
    TDataType::CreateDerived(&types, {}, {}, name, types.GetFreeTypeNo(kFirstProgramTypeNo),
                             TypeNamed(parentType, *program_));
}

UnitBuilder ProgramBuilder::AddFunction(std::string_view name, std::string_view resultType) {
    TFunction& function = CreateUserFunction(*program_, name, program_->Types().GetFreeTypeNo(kFirstUserUnitId));
    function.Template()->Outputs().GetItem(0).SetTypeNo(TypeNamed(resultType, *program_).TypeNo());
    function.UpdateResultType();
    return StartUnit(function);
}

UnitBuilder ProgramBuilder::AddBlock(std::string_view name) {
    return StartUnit(CreateUserBlock(*program_, name, program_->Types().GetFreeTypeNo(kFirstUserUnitId)));
}

Bytes ProgramBuilder::Compile(TCompileMode mode) const {
    Bytes image;
    if (CompileUnit(program_.Get(), mode, image) == TCompileResult::Success && !HasCompilerErrors()) return image;
    std::string report = "the program does not compile:";
    for (const std::string& line : CompilerMessageLines()) report += "\n" + line;
    throw std::runtime_error{report};
}

StoredProgram ProgramBuilder::Build() const {
    return {.source = UnitToText(*program_), .image = Compile(TCompileMode::Runtime)};
}

TDataType& ProgramBuilder::NewType(std::string_view name, TTypeClass typeClass) {
    TTypeList& types = program_->Types();
    return *TDataType::CreateType(&types, {}, {}, name, typeClass, types.GetFreeTypeNo(kFirstProgramTypeNo));
}

std::vector<std::string> CompilerMessageLines() {
    std::vector<std::string> lines;
    for (const TCompileMessage& message : GetCompilerMessages()) lines.push_back(ToUtf8(CompilerMessageToStr(message)));
    return lines;
}

}  // namespace velmora::test
