// The transfer texts of data types, variables and constants, for the clipboard and for export files, and the paste
// that brings them into a program: each data type and block is either recognised as one the program already has or
// added under a free number and a free name, and the objects after it are renumbered to match.
#pragma once

#include <climits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/model/exchange/transfer.h"
#include "desktop/iec/model/units/program.h"

namespace velmora {

// The project and server that the headers name; empty without a project item.
struct TTransferOrigin {
    std::string projectGuid;
    std::string serverName;
};

// The chosen types carry the mark that makes a paste insert them anew, and bring the types that they need.
std::string TypesTransferText(std::span<TDataType* const> chosen, const TTransferOrigin& origin);
// Variables (with their blocks and types) or constants (with their types). With `skipUnknown` an item whose type is
// not found is left out; otherwise it throws.
std::string VariablesTransferText(std::span<TCustomVar* const> variables, const TTransferOrigin& origin,
                                  bool skipUnknown = false);
std::string ConstantsTransferText(std::span<TCustomConst* const> constants, const TTransferOrigin& origin,
                                  bool skipUnknown = false);

// What a paste took over, in the order it did.
struct TPasteOutcome {
    std::vector<TDataType*> types;
    std::vector<TBlock*> blocks;
    std::vector<TCustomDeclaration*> items;
    // One line for each type that could not be inserted.
    std::vector<std::string> failures;
};

// The types of a type transfer. A text that cannot be read, or that does not start with the exchange description,
// brings nothing.
TPasteOutcome ImportTypes(std::string_view text, TProgram& program, std::string_view projectGuid);

// Where pasted variables or constants go.
struct TDeclarationTarget {
    TCustomUnitContainer* scope = nullptr;  // the program for global items, the function or block otherwise
    TVarList* variables = nullptr;
    TVarClass varClass = vcNone;
    TConstList* constants = nullptr;
    TConstClass constClass = ccNone;
    int capacity = INT_MAX;  // of variables
};

// Variables into `target.variables`, or constants into `target.constants`. A failure throws after what was taken
// over so far has been recorded in `outcome`.
void PasteDeclarations(std::string_view text, TProgram& program, std::string_view projectGuid,
                       const TDeclarationTarget& target, TPasteOutcome& outcome);

}  // namespace velmora
