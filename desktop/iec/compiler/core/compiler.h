// Everything that one compilation works on: the units, their data segments and code, and the type table.
// It lives for one call of CompileUnit; the passes reach it through the TUnitScope that they are given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/compiler/commands/command.h"
#include "desktop/iec/compiler/core/compile_types.h"
#include "desktop/iec/compiler/core/exec_info.h"
#include "desktop/iec/compiler/core/observer.h"
#include "desktop/iec/compiler/tree/syntax_node.h"
#include "desktop/iec/model/storage/data_segment.h"
#include "desktop/iec/model/units/program.h"

namespace velmora {

// The segment of a program, function or block holds the base cells, the temporaries, the inputs, the outputs, the
// locals, and then what the compiler adds. A library block's has no temporaries.
inline constexpr int kFirstTemporary = static_cast<int>(std::size(kSegmentBaseVars));
inline constexpr int kTemporaryCount = 64;
inline constexpr int kFirstUnitVar = kFirstTemporary + kTemporaryCount;

struct TCompileUnitRec;

// A function that a unit calls, or one instance of a block.
struct TCalleeRef {
    TCompileUnitRec* unit = nullptr;
    std::string instanceName;
    // What SET_DS selects, once the instances are laid out: a segment number, or an offset from the caller's.
    bool dsRelative = false;
    std::int32_t dsIndex = 0;
};

struct TCompileUnitRec {
    const TCustomUnitTemplate* unitTemplate = nullptr;
    TCustomUnitContainer* container = nullptr;  // null for a library block
    std::int32_t unitId = 0;                    // 0 for a library block
    std::int32_t libId = 0;                     // 0 for any other unit
    std::string name;
    TUnitClass unitClass = ucNone;
    TUnitKind unitKind = ukNone;
    IecLangType language = IecLangType::None;
    bool readsPoints = false;
    bool writesPoints = false;

    TDataSegment localDS;  // empty for the program, whose variables are the global ones
    Owned<TDebugArrayPool> arrayPool;
    TNodePtr tree;  // freed as its code is generated
    // What the tree points into and must outlive the code: a diagram, whose calls may name its private templates.
    std::shared_ptr<void> treeSource;
    std::int32_t endPos = 0;  // the debugger's line of the closing keyword

    TCommandList code;
    std::vector<TCalleeRef> callees;  // in the order of first use
    CaselessMap<int> calleeIndex;     // see TUnitScope::RegisterCall
    std::int32_t codeBase = 0;
    TExecInfo execInfo;

    bool IsProgram() const { return unitClass == ucProgram; }
    // It has no tree: its code only wraps a routine of the virtual machine.
    bool IsLibraryUnit() const { return container == nullptr; }
};

// The storage of the program, of a function, or of one instance of a block.
struct TSegmentInstance {
    TDataSegment segment;
    Owned<TDebugArrayPool> arrayPool;
};

// No std::exception, so that no step takes it for an error of its own.
struct ECompileCancelled {};

class TCompiler {
public:
    TCompiler(TProgram& source, TCompileObserver& watcher)
        : program{source}, params{source.CompilerParams}, observer{watcher} {}

    TProgram& program;
    const TCompilerParams params;
    TCompileObserver& observer;
    // Call it between phases; it throws ECompileCancelled once the user has asked for that.
    std::function<void()> checkCancel = [] {};

    TCompileTypes types;
    TDataSegment globalDS;
    // Library blocks, functions, blocks, the program. The back end drops the uncalled and moves the program first.
    std::vector<std::unique_ptr<TCompileUnitRec>> units;

    // What the image is written from. An instance's index is its segment number.
    std::vector<TSegmentInstance> instances;
    TCommandList code;

    // 1, 2, 3 and so on through all units.
    std::int32_t NewLabel() { return ++lastLabel_; }
    TCompileUnitRec* FindUnit(const TCustomUnitTemplate& unitTemplate) const;

private:
    std::int32_t lastLabel_ = 0;
};

// The unit that a pass works on. Pass it by value.
struct TUnitScope {
    TCompiler& compiler;
    TCompileUnitRec& unit;

    const TCompileTypes& Types() const { return compiler.types; }
    TDataSegment& Segment(int selector) const {
        return selector == kVmGlobalSegment ? compiler.globalDS : unit.localDS;
    }
    // Where the unit's temporaries are, and where new variables go.
    int OwnSelector() const { return unit.IsProgram() ? kVmGlobalSegment : kVmLocalSegment; }
    TDataSegment& OwnSegment() const { return Segment(OwnSelector()); }

    // The index in `callees` that SET_DS and CALL carry until the link, or -1 if the callee is no unit of this
    // compilation. A function has one entry whatever the instance name.
    int RegisterCall(const TCustomUnitTemplate& callee, std::string_view instanceName) const;
    // Completes the node of a variable of an array type. False for a type that is unknown or simple.
    bool SetVarArrayInfo(TSyntaxNode& node) const;
};

}  // namespace velmora
