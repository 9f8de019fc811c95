// The syntax tree of one unit, whether it was written as text or drawn as a diagram. The builders make it, type
// verification and folding rewrite it, and code generation walks it. A node owns everything below it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/compiler/tree/sparse_name.h"
#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/values/array_shape.h"
#include "desktop/iec/model/values/typed_value.h"

namespace velmora {

class TCustomUnitTemplate;
struct TSyntaxNode;

using TNodePtr = std::unique_ptr<TSyntaxNode>;
using TNodeList = std::vector<TNodePtr>;

// In one expression. The parser bounds nesting, so with this no tree is too high for its walks to recurse.
inline constexpr int kMaxOperators = 1000;

// With the fields that each class uses.
enum class TNodeClass : std::uint8_t {
    StatementList,  // body; the root of a unit
    OutList,        // body: the variables that receive one value
    Operation,      // code, left, right; a unary one has no left
    Assign,         // left := right
    Move,           // reserved
    Const,          // value
    Var,            // var
    Unit,           // call
    For,            // var: the control variable; loop, body
    While,          // condition, body
    Repeat,         // body, condition
    If,             // condition, body, branches (the ELSIF parts), elseBody
    Case,           // condition (the selector), branches, elseBody
    Exit,
    Return,             // condition, if any
    Goto,               // labelNo; condition, if any
    GotoLabel,          // labelNo; the source's token is the label's name
    ResultOut,          // stands for a function's result among the outputs of its call
    Unconnected = 255,  // an output that nobody takes, or an input that the block reads from its point
};

enum class TVarShape : std::uint16_t {
    Plain = 0,
    Array = 0x10,
    Element = 0x11,
    Subrange = 0x21,
    Enum = 0x41,
    String = 0x80,
    Struct = 0x100,
};

struct TNodeSource {
    TMessageSourceKind kind = TMessageSourceKind::None;
    std::string token;        // the text that begins the construct; of a variable or call, its name
    int line = 0;             // from 1; in a diagram, the execution index
    int column = 0;           // from 1
    TSparseName elementName;  // in a diagram
};

// An entry of a data segment, or one element of the array that it holds.
struct TVarRef {
    int segment = kVmGlobalSegment;  // or kVmLocalSegment
    int index = 0;
    TVarShape shape = TVarShape::Plain;

    // Of arrays and their elements. The node's value is then the array's VmAddress.
    IecTypeNo declTypeNo = kNoType;
    IecTypeNo elemTypeNo = kNoType;
    TTypeClass elemTypeClass = tcNone;
    TArrayShape dims;
    TNodeList indexes;  // once verified: an integer for each dimension
};

struct TCallPart {
    const TCustomUnitTemplate* callee = nullptr;
    TNodeList inArgs;              // in the order of the callee's parameters
    TNodeList outArgs;             // likewise: Var, OutList, ResultOut or Unconnected
    std::uint32_t outPinMask = 0;  // bit n: output n is negated
    bool argsDropped = false;      // folding has shortened inArgs
    bool resultAsOutput = false;   // in a diagram, a function's result is stored like any output
    TSparseName instanceName;      // of a block
};

struct TLoopRange {
    TNodePtr from;
    TNodePtr to;
    TNodePtr step;  // never null
};

struct TCaseRange {
    std::int32_t low = 0;
    std::int32_t high = 0;
};

struct TBranch {
    TNodePtr condition;              // of ELSIF
    std::vector<TCaseRange> ranges;  // of CASE; no two of one statement overlap
    TNodeList body;
};

struct TSyntaxNode {
    int id = 0;  // 1, 2, 3 ... in the order of creation within a compile run, as the tree dumps show it
    TNodeClass nodeClass = TNodeClass::StatementList;
    int code = 0;  // the token code of the operator, keyword, or kind of variable, constant or callee
    TNodeSource source;

    // Of the node's value. The number is a root type's: a type derived from INT is INT here. A call whose declared
    // result is generic has the type of its first argument.
    IecTypeNo typeNo = kNoType;
    TTypeClass typeClass = tcNone;
    TIecValue value{};

    TNodePtr left;
    TNodePtr right;
    TVarRef var;
    TCallPart call;

    TNodePtr condition;
    TLoopRange loop;
    TNodeList body;
    std::vector<TBranch> branches;
    TNodeList elseBody;
    std::int32_t labelNo = 0;

    bool Is(TNodeClass other) const { return nodeClass == other; }
    bool IsElement() const { return Is(TNodeClass::Var) && var.shape == TVarShape::Element; }
};

TNodePtr NewNode(TNodeClass nodeClass, int code = 0, TNodeSource source = {});
// The next node made is number 1; each compile run starts so.
void ResetNodeIds();
// Both are of class tcBasic.
TNodePtr NewConstNode(IecTypeNo typeNo, const TIecValue& value, TNodeSource source = {});
TNodePtr NewVarNode(int segment, int index, IecTypeNo typeNo);
TNodePtr NewNotNode(TNodePtr operand);

// The zero of the input's type. Null, after an error at the call, for an input that cannot do without an argument.
TNodePtr DefaultInArgument(const TSyntaxNode& call, int input);

// The new node may be a part of the old one.
void ReplaceNode(TNodePtr& node, TNodePtr replacement);
void ReplaceByLeft(TNodePtr& node);
void ReplaceByRight(TNodePtr& node);

TVarShape VarShapeOf(TTypeClass typeClass);
std::string NodeClassName(TNodeClass nodeClass);
// The debugger's position: a line counted from 0, or an execution index.
int NodeDebugLine(const TSyntaxNode& node);

void AddMessageAt(TCompileMessageKind kind, std::string_view text, const TNodeSource& source);
void AddErrorAtNode(std::string_view text, const TSyntaxNode& node);
void AddHintAtNode(std::string_view text, const TSyntaxNode& node);
// Reports the error and gives false, for `return FailAtNode(...)`.
bool FailAtNode(std::string_view text, const TSyntaxNode& node);

}  // namespace velmora
