// The call parameters of an action that shows another scheme, free of widgets: one parameter per input variable of
// the called scheme, kept in the order of those variables; the texts and edits of their grid; the check of OK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mimic/scheme/scheme_vars.h"

namespace velmora {

class ISchemeServerModule;
class TCustomScheme;

// The columns of the parameter grid.
enum TCallParamColumn {
    cpUse,
    cpInput,
    cpDescription,
    cpInputType,
    cpLinkKind,
    cpPoint,
    cpVar,
    cpValue,
    cpDataType,
    cpColumnCount
};

// "CallParameter", else "CallParameter_2", "_3" ... whichever is free first; names compared without case.
std::string UniqueCallParamName(const TShowSchemeParameters& list);
// One parameter per input variable of the called scheme: a link asks for a point, a constant for a value of its
// type, a variable without type is passed nothing. Empty without a called scheme.
void BuildFreshCallParams(TCustomScheme* called, TShowSchemeParameters& fresh);
// The working list becomes the stored list fitted to the called scheme's inputs, in their order: a parameter keeps
// its setting when its input still is of the kind it was made for, an input without parameter gets a fresh one,
// and a parameter whose input is gone is dropped. Parameters pair with inputs by the input's id first, then by its
// name, so that a renamed input keeps its setting.
void MergeCallParams(const TShowSchemeParameters& base, TCustomScheme* called, TShowSchemeParameters& working);
// Each parameter takes the name and kind of the input with its id, or loses its link.
void RefreshCallParamLinks(TShowSchemeParameters& list, TCustomScheme* called);

// Where the grid's cells look things up.
struct TCallParamsContext {
    TCustomScheme* parent = nullptr;  // the scheme that calls
    TCustomScheme* called = nullptr;
    ISchemeServerModule* server = nullptr;
};

std::string CallParamCellText(const TCallParamsContext& context, const TShowSchemeParameter& param, int column);
bool CallParamCellEditable(const TCallParamsContext& context, const TShowSchemeParameter& param, int column);
// The names of the parent scheme's variables, input and local, sorted.
std::vector<std::string> CallParamVarNames(const TCallParamsContext& context);
// A committed cell text; throws EConvertError with the message shown to the user, the parameter unchanged.
void CommitCallParamCell(const TCallParamsContext& context, TShowSchemeParameter& param, int column,
                         std::string_view text);

struct TCallParamsCheck {
    std::string error;
    int errorRow = -1;  // -1: the scheme list
    std::vector<std::string> warnings;
};

// False with the error when a constant cannot be given to its input; the findings are warnings.
bool CheckCallParams(const TCallParamsContext& context, bool show, bool schemeChosen, const TShowSchemeParameters& list,
                     TCallParamsCheck& check);
// The question over the findings: of the action, or of the shown scheme once one is chosen.
std::string CallParamsQuestion(bool show, TCustomScheme* called, std::string_view schemeText, std::string_view prefix,
                               std::string_view name, const std::vector<std::string>& lines);

}  // namespace velmora
