// The functions of the data library `opcdaserverlib`, the OPC server's only window onto the runtimes of this home.
// The server binds them by name at start. Names are NUL-terminated UTF-16; lists, names and arrays that the library
// returns are its own memory, given back with DllFreeMem. Plant numbers are administrator IDs, point numbers record
// indexes, both 32-bit.
#pragma once

#include <cstdint>

#include "opc/interfaces/types.h"
#include "platform/os/export.h"

namespace velmora {

// level 0: an unexpected error; level 1: the library's own events. The text is CP1251.
using DataLibraryLogProc = void (*)(const char* module, int level, const char* text);
// Called with 1 before a wait for something outside the library (a command's outcome) and with 0 after it, so that the
// host can serve its other callers meanwhile. Nothing that the library keeps is used during the wait.
using DataLibraryWaitProc = void (*)(std::int32_t waiting);

extern "C" {
VELMORA_API void DllInitialize(std::int32_t flag);
VELMORA_API void DllFinalize();
VELMORA_API void DllCollectGarbage();
VELMORA_API void DllSetLogProc(DataLibraryLogProc log);
VELMORA_API void DllSetWaitProc(DataLibraryWaitProc wait);
VELMORA_API void DllFreeMem(void* memory);
VELMORA_API void SetInfoLevel(std::int32_t level);

VELMORA_API HRESULT GetPlants(char16_t*** names, std::int32_t** numbers, std::int32_t* count);
VELMORA_API std::int32_t GetPlantNoByName(const char16_t* name);
VELMORA_API char16_t* GetPlantName(std::int32_t plant);
// The plant's configuration stamp (apply ID and change numbers) as a NUL-terminated text; null when it is not ready.
VELMORA_API char* GetPlantStamp(std::int32_t plant);

VELMORA_API HRESULT GetAggrs(std::int32_t plant, std::int32_t parent, char16_t*** names, std::int32_t** numbers,
                             std::int32_t* count);
VELMORA_API std::int32_t GetAggrNoByName(std::int32_t plant, const char16_t* name);
VELMORA_API char16_t* GetAggrName(std::int32_t plant, std::int32_t aggregate);
VELMORA_API std::int32_t GetAggrParent(std::int32_t plant, std::int32_t aggregate);

VELMORA_API HRESULT GetPoints(std::int32_t plant, std::int32_t aggregate, char16_t*** names, std::int32_t** numbers,
                              std::int32_t* count);
VELMORA_API std::int32_t GetPointNoByName(std::int32_t plant, const char16_t* name);
VELMORA_API char16_t* GetPointName(std::int32_t plant, std::int32_t point);
// The time is UTC days since 1899-12-30. Any output may be null.
VELMORA_API HRESULT GetPoint(std::int32_t plant, std::int32_t point, double* value, std::int32_t* quality,
                             std::uint32_t* status, std::int32_t* varType, double* time);
// Several points in one read of the POINTS queue; each point's own result goes into `results`.
VELMORA_API HRESULT GetPointsData(std::int32_t plant, std::int32_t count, const std::int32_t* points, double* values,
                                  std::int32_t* qualities, std::uint32_t* statuses, double* times, HRESULT* results);
VELMORA_API HRESULT SetPoint(std::int32_t plant, std::int32_t writeNo, std::int32_t point, double value,
                             std::int32_t reserved);

VELMORA_API std::int32_t GetOPCPropertiesCount();
VELMORA_API std::int32_t GetOPCPropertyIndex(std::uint32_t id);
VELMORA_API HRESULT GetAvailableOPCProperties(std::int32_t count, std::uint32_t* ids, std::u16string* descriptions,
                                              std::uint16_t* varTypes);
VELMORA_API HRESULT GetPointOPCProperties(std::int32_t plant, std::int32_t point, std::int32_t count, bool returnValues,
                                          const std::uint32_t* ids, OPCITEMPROPERTIES* record);
VELMORA_API HRESULT GetPointOPCPropValues(std::int32_t plant, std::int32_t point, std::int32_t count,
                                          const std::uint32_t* ids, HRESULT* results, Variant* values);
}

}  // namespace velmora
