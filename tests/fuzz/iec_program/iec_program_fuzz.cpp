// Any text is a literal or not, and is refused as a program or gives one that can be checked, shown and stored again.
#include <algorithm>
#include <cstdint>

#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/strings.h"
#include "platform/components/text/parser.h"

using namespace velmora;

namespace {

// A large array is legal, and would only exhaust the fuzzer's memory.
bool HasLargeArray(const TObjectNode& node) {
    const auto isLarge = [](const TPropertyNode& property) {
        const bool isSize = EndsText("Count", property.name) || EndsText("ArrayLen", property.name);
        return isSize && property.value.kind == TValueKind::Integer && property.value.AsInt64() > 20;
    };
    return std::ranges::any_of(node.properties, isLarge) || std::ranges::any_of(node.children, HasLargeArray);
}

void UseProgram(std::string_view text) {
    if (HasLargeArray(ParseObjectText(text))) return;
    const auto program = NewOwned<TProgram>();
    ProgramFromText(*program, text);
    program->PublishUnitTemplates();
    program->CheckVarTypes();
    program->CheckEnumTypes();
    program->CheckTypeNames();
    program->CheckUnitVarNames();
    program->CheckPointLinks([](IecTypeNo, int, int) { return false; });
    program->BuildDebugArrays();
    for (const TCustomDeclaration* const declaration : program->Template()->Declarations()) declaration->GetValueText();
    for (const TDataType* const type : program->Types().Items()) {
        type->GetDefinitionText();
        program->Types().PropagateInitValue(type->TypeNo(), type->InitValue());
        program->Types().PropagateTypeChange(type->TypeNo());
    }
    ProgramFromText(*NewOwned<TProgram>(), UnitToText(*program));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    for (IecTypeNo typeNo = kBoolType; IsValueType(typeNo); ++typeNo) {
        TIecValue value{};
        std::string error;
        if (TryStrToTypedValue(text, typeNo, value, error)) ValueAsAllTypesToStr(value);
    }
    try {
        UseProgram(text);
    } catch (const Exception&) {
        // Refusing is a right answer.
    }
    ClearCompilerMessages();
    return 0;
}
