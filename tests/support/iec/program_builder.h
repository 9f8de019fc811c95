// Makes a Structured Text program from declarations and statements, and compiles it into what a project stores.
// Types are given by name and values as literals. A declaration that will not do throws.
//
//     ProgramBuilder program;
//     program.Main().Var("level", "LREAL").Reads(levelId).Var("high", "BOOL").Writes(highId);
//     program.Main().Body("high := level > 90.0;");
//     const StoredProgram stored = program.Build();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/model/units/program.h"

namespace velmora::test {

inline constexpr std::int32_t kPointValueField = 44;

// Sets of compiler parameters, besides kDefaultCompilerParams.
inline constexpr TCompilerParams kWithoutFolding = kDefaultCompilerParams - TCompilerParams{cpCalcConstExpressions};
inline constexpr TCompilerParams kAllOptimizations =
    kDefaultCompilerParams |
    TCompilerParams{cpComplexVarDelete, cpPackGraph, cpLocalOptimize, cpCommonExpressions, cpLoopsOptimize};

struct StoredProgram {
    std::string source;
    Bytes image;
};

// A view of one unit; it is good while its program lives.
class UnitBuilder {
public:
    explicit UnitBuilder(TCustomUnitContainer& unit) : unit_{&unit} {}

    // The value of an array is its elements, row by row, with commas between them.
    UnitBuilder& Var(std::string_view name, std::string_view type, std::string_view value = {});
    UnitBuilder& Input(std::string_view name, std::string_view type, TPinParam pin = TPinParam::None);
    UnitBuilder& Output(std::string_view name, std::string_view type, TPinParam pin = TPinParam::None);
    UnitBuilder& Const(std::string_view name, std::string_view type, std::string_view value);

    // These two bind what this view declared last. Use both for a variable that does both.
    UnitBuilder& Reads(std::int32_t pointId, std::int32_t field = kPointValueField);
    UnitBuilder& Writes(std::int32_t pointId, std::int32_t field = kPointValueField);

    // The statements, which then begin on line 2; or the whole text, from its header on.
    UnitBuilder& Body(std::string_view statements);
    UnitBuilder& Text(std::string_view text);
    // The stored text of a function block diagram in place of the text.
    UnitBuilder& Diagram(std::string_view text);

    TCustomUnitContainer& Unit() const { return *unit_; }

private:
    TCustomVar& Declare(TVarList& list, std::string_view name, TVarClass varClass, std::string_view type);
    UnitBuilder& Bind(std::int32_t pointId, std::int32_t field, IecPointAccess access);

    TCustomUnitContainer* unit_;
    TCustomDeclaration* last_ = nullptr;
};

class ProgramBuilder {
public:
    explicit ProgramBuilder(std::string_view name = "Main");

    void AddEnum(std::string_view name, const std::vector<std::string>& values);
    void AddSubrange(std::string_view name, std::int32_t low, std::int32_t high);
    void AddArray(std::string_view name, std::string_view elementType, const std::vector<VmArrayBounds>& bounds);
    void AddDerived(std::string_view name, std::string_view parentType);

    UnitBuilder Main() const { return UnitBuilder{*program_}; }
    // Its result is the output "Result".
    UnitBuilder AddFunction(std::string_view name, std::string_view resultType);
    UnitBuilder AddBlock(std::string_view name);

    TProgram& Program() const { return *program_; }

    // Both throw, with the messages, if the compilation fails or lists an error.
    Bytes Compile(TCompileMode mode = TCompileMode::Debug) const;
    StoredProgram Build() const;

private:
    TDataType& NewType(std::string_view name, TTypeClass typeClass);

    const Owned<TProgram> program_ = NewOwned<TProgram>();
};

// Those of the last compilation, as the workbench shows them, in UTF-8.
std::vector<std::string> CompilerMessageLines();

}  // namespace velmora::test
