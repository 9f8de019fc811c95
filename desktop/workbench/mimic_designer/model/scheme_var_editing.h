// The edits of the scheme variable list without its widgets: adding, deleting, copying, moving and editing a
// variable cell by cell, each checked as the list checks it and each followed by the designer event that tells the
// scheme window, the inspectors and a template's dependents. Errors are shown in message boxes; a refused edit
// leaves the variable as it was.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "desktop/mimic/scheme/scheme.h"

namespace velmora {

class IVelDesigner;
class ISchemeServerModule;

enum class TVarColumn : int { Name = 0, Descript = 1, Kind = 2, Point = 3, DataType = 4, Default = 5 };
inline constexpr int kVarColumnCount = 6;
// Longest name the list takes.
inline constexpr std::size_t kVarNameLimit = 35;

struct TVarEditContext {
    TCustomScheme* scheme = nullptr;
    IVelDesigner* designer = nullptr;
    ISchemeServerModule* module = nullptr;  // null: points cannot be named
    std::string projectKey;                 // of the registry of open schemes
};

enum class TVarGroup { In, Local };

TSchemeVarList& VarList(TCustomScheme& scheme, TVarGroup group);
TVarGroup GroupOf(const TSchemeVar& var);

TSchemeVar& AddSchemeVar(const TVarEditContext& context, TVarGroup group);
// False when refused: a variable that the scheme's template declares stays.
bool DeleteSchemeVar(const TVarEditContext& context, TSchemeVar& var);
// A copy with a fresh id and a unique name made from the source's, the description too, at the end of the group.
TSchemeVar& CopySchemeVar(const TVarEditContext& context, const TSchemeVar& source, TVarGroup group);
bool CanMoveSchemeVar(const TSchemeVar& var, bool down);
void MoveSchemeVar(const TVarEditContext& context, TSchemeVar& var, bool down);

std::string VarCellText(const TVarEditContext& context, const TSchemeVar& var, TVarColumn column);
// The entries of a drop-down cell; empty for a cell without one.
std::vector<std::string> VarCellChoices(const TSchemeVar& var, TVarColumn column);
// Applies a typed text; false, after a message box, when it is refused.
bool ApplyVarCell(const TVarEditContext& context, TSchemeVar& var, TVarColumn column, std::string_view text);
// Binds the variable to a point, as a drop from the project tree does.
void BindVarToPoint(const TVarEditContext& context, TSchemeVar& var, std::int32_t pointId);
// The variables as object transfer text under the variable format.
std::string VarsToTransferText(const TVarEditContext& context, std::span<TSchemeVar* const> vars,
                               std::string_view projectGuid, std::string_view serverName);

}  // namespace velmora
