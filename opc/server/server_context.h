// What the whole server program shares: the bound data library, the server log, the options, the counters and the
// list of connected server objects. Used in the apartment, except the list, which has a lock of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "opc/interfaces/types.h"
#include "opc/server/library/exports.h"

namespace velmora {

class ServerObject;

inline constexpr char kServerProgId[] = "Velmora.OPC.DataServer.4";
inline constexpr char kServerClassId[] = "{5C3A8E41-2B7D-4F19-9E62-A1D0C47B3F58}";
inline constexpr std::size_t kMaxClients = 16;

// The data library's functions, bound by name; each is null until the library is loaded.
struct DataLibrary {
    decltype(&DllFreeMem) freeMem = nullptr;
    decltype(&GetPlantNoByName) getPlantNoByName = nullptr;
    decltype(&GetAggrNoByName) getAggrNoByName = nullptr;
    decltype(&GetPointNoByName) getPointNoByName = nullptr;
    decltype(&GetPlantName) getPlantName = nullptr;
    decltype(&GetAggrName) getAggrName = nullptr;
    decltype(&GetPointName) getPointName = nullptr;
    decltype(&GetAggrParent) getAggrParent = nullptr;
    decltype(&GetPlants) getPlants = nullptr;
    decltype(&GetAggrs) getAggrs = nullptr;
    decltype(&GetPoints) getPoints = nullptr;
    decltype(&GetPoint) getPoint = nullptr;
    decltype(&GetPointsData) getPointsData = nullptr;
    decltype(&GetOPCPropertiesCount) getOPCPropertiesCount = nullptr;
    decltype(&GetOPCPropertyIndex) getOPCPropertyIndex = nullptr;
    decltype(&GetAvailableOPCProperties) getAvailableOPCProperties = nullptr;
    decltype(&GetPointOPCProperties) getPointOPCProperties = nullptr;
    decltype(&GetPointOPCPropValues) getPointOPCPropValues = nullptr;
    decltype(&SetPoint) setPoint = nullptr;
    // Optional.
    decltype(&DllInitialize) initialize = nullptr;
    decltype(&DllFinalize) finalize = nullptr;
    decltype(&DllCollectGarbage) collectGarbage = nullptr;
    decltype(&DllSetLogProc) setLogProc = nullptr;
    decltype(&DllSetWaitProc) setWaitProc = nullptr;
    decltype(&SetInfoLevel) setInfoLevel = nullptr;
    decltype(&GetPlantStamp) getPlantStamp = nullptr;

    bool Loaded() const { return getPoint != nullptr; }
};

struct NamedNumber {
    std::string name;  // CP1251
    std::int32_t number;
};

struct PointReading {
    double value = 0;
    std::int32_t quality = 0;
    std::uint32_t status = 0;
    std::int32_t varType = 0;
    double time = 0;
};

// The program-wide state.
class ServerContext {
public:
    static ServerContext& Instance();

    // Loads the library from the program's lib folder; false with the reason in `failure`.
    bool LoadLibrary(std::string& failure);
    void FreeLibrary();
    const DataLibrary& Library() const { return library_; }

    // The wrappers give the defaults of a library that is not loaded.
    std::int32_t PlantNoByName(const std::string& name) const;
    std::int32_t PointNoByName(std::int32_t plant, const std::string& name) const;
    std::string PlantName(std::int32_t plant) const;
    std::string PointName(std::int32_t plant, std::int32_t point) const;
    HRESULT Plants(std::vector<NamedNumber>& plants) const;
    HRESULT Points(std::int32_t plant, std::vector<NamedNumber>& points) const;
    HRESULT ReadPoint(std::int32_t plant, std::int32_t point, PointReading& reading) const;
    std::optional<std::string> PlantStamp(std::int32_t plant) const;
    HRESULT WritePoint(std::int32_t plant, std::int32_t point, double value);

    // In the apartment. A plant whose configuration stamp has changed, or whose number another runtime has taken,
    // has the items of every group resolved again; a plant that is down keeps its items. CheckConfiguration() looks at
    // every running plant, CatchUpConfiguration() only at the stamps of the plants known, before a read or a write is
    // served, so that none reaches the point that a number named before the change.
    void CheckConfiguration();
    void CatchUpConfiguration();
    // In the apartment: a plant that an item names before CheckConfiguration() has met it has its stamp noted now,
    // so that a change right after is caught up with too.
    void NotePlant(std::int32_t plant);

    // The server log: data/opcdaserver/opcdaserver.log, or a new file a run in debug mode.
    void Log(const std::string& text);
    void LogException(std::string_view operation, const std::exception& error);
    std::filesystem::path LogFile() const;

    bool debugMode = false;
    int infoLevel = 2;
    unsigned maxTransCount = 10;

    int SetInfoLevelOption(int level);
    unsigned SetMaxTransCountOption(long long count);

    std::uint32_t NextInstanceNumber() { return ++instanceCounter_; }
    std::uint32_t NextEnumId() { return ++enumCounter_; }

    // Under the list's lock: false, and nothing registered, when the server already has its most clients.
    bool RegisterServerObject(ServerObject* object);
    void UnregisterServerObject(ServerObject* object);
    std::vector<ServerObject*> ServerObjects();
    std::size_t ServerObjectCount();
    std::mutex& ServerObjectsMutex() { return objectsMutex_; }

private:
    bool OpenLog();
    template <class Fetch>
    std::string NameOf(std::string_view operation, Fetch fetch) const;

    void* module_ = nullptr;
    DataLibrary library_;
    std::uint32_t instanceCounter_ = 0;
    std::uint32_t enumCounter_ = 0;
    std::int32_t writeCounter_ = 0;
    std::map<std::string, std::string> stamps_;         // by plant name: its number and configuration stamp
    std::map<std::int32_t, std::string> names_;         // the plant that each number was last seen to be
    std::map<std::int32_t, std::string> numberStamps_;  // the last stamp seen of each plant number
    std::mutex objectsMutex_;
    std::vector<ServerObject*> objects_;
    mutable std::mutex logMutex_;
    std::filesystem::path logFile_;
    bool logOpen_ = false;
};

// The body of an interface method: an unexpected failure is written to the log under the operation's name, and the
// method answers E_FAIL.
template <class Body>
HRESULT CatchUnexpected(std::string_view operation, Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        ServerContext::Instance().LogException(operation, error);
        return E_FAIL;
    }
}

// FILETIME from a UTC date (days since 1899-12-30), and the present one.
FILETIME DateToFileTime(double date);
FILETIME NowFileTime();

// The accepted requested types of items and writes.
bool IsAcceptedItemType(std::uint16_t type);
bool IsWritableValueType(std::uint16_t type);

// A double in the requested type, clamped to its range; DISP_E_OVERFLOW for a clamped value that converted.
HRESULT DoubleToVariant(double value, std::uint16_t type, Variant& result);

}  // namespace velmora
