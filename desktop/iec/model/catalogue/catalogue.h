// The two built-in libraries: the standard one of IEC 61131-3 and the host's. A register names every member; only
// the declared ones have a template and can be called. The IDs are shared with the virtual machine.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/iec/model/catalogue/unit_declaration.h"
#include "desktop/iec/model/storage/data_segment.h"

namespace velmora {

class TCustomUnitTemplate;
class TCustomVar;

inline constexpr std::string_view kUnknownUnitName = "** Unknown Unit";

std::span<const TLibUnitName> GetStdLibNames();
std::span<const TLibUnitName> GetHostLibNames();
// From the registers; kUnknownUnitName and an empty mark for an ID that is not there.
std::string LookupStdLibUnitName(int id);
std::string LookupHostLibUnitName(int id);
std::string GetStdLibUnitMark(int id);
std::string GetHostLibUnitMark(int id);

// The faces take the colours that are current at the first call.
const std::vector<TUnitCategory>& GetStdLibUnits();
const std::vector<TUnitCategory>& GetHostLibUnits();
// Makes a template page of every category and a global type of every unit.
void RegisterLibraryPages();

// Without `found`, the name is a text that says so.
struct TLibUnitNameResult {
    bool found;
    std::string name;
};
TLibUnitNameResult GetStdLibUnitName(int id);   // of a declared member of either library
TLibUnitNameResult GetHostLibUnitName(int id);  // of a registered member

std::optional<int> FindStdLibUnitId(std::string_view name);
std::optional<int> FindStdFunctionId(std::string_view name);
std::optional<int> FindHostLibUnitId(std::string_view name);

// The first two test a range, not membership.
bool IsStdFunctionId(int id);
bool IsStdBlockId(int id);
bool IsHostLibFunctionId(int id);
bool IsHostLibBlockId(int id);
bool IsArrayAccessFnId(int id);
bool IsTimerFnId(int id);
bool IsStdFunctionTemplate(const TCustomUnitTemplate& unit);
bool IsStdFunctionName(std::string_view name);
bool IsStdBlockName(std::string_view name);

// The four base cells, then the inputs, outputs and locals.
TDataSegment BuildLibUnitSegment(const TCustomUnitTemplate& unit);
TIecValue GetLibVarInitValue(const TCustomVar& variable);
std::optional<TDataSegment> GetStdLibUnitSegment(int id);   // of a block
std::optional<TDataSegment> GetHostLibUnitSegment(int id);  // of a function or block
std::optional<TDataSegment> GetLibUnitSegment(int id);      // of a block of either library

}  // namespace velmora
