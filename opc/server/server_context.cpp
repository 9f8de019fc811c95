#include "opc/server/server_context.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "core/install/folders.h"
#include "core/log/log.h"
#include "opc/common/variant_change.h"
#include "opc/server/apartment.h"
#include "opc/server/server_object.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr char kLibraryFile[] = "libopcdaserverlib.so";
constexpr int kServerLineLevel = 2;
constexpr int kUnexpectedLineLevel = 1;
constexpr std::size_t kMaxFailureText = 1024;
constexpr int kMaxInfoLevel = 2;
constexpr unsigned kMaxTransactions = 255;

constexpr double kFileTimeUnitsPerDay = 864e9;
constexpr double kDaysFrom1601To1899 = 109205;

struct Export {
    const char* name;
    void (*bind)(DataLibrary& library, void* function);
    bool required;
};

template <auto Member>
constexpr auto Slot() {
    return +[](DataLibrary& library, void* function) {
        library.*Member = reinterpret_cast<std::remove_reference_t<decltype(library.*Member)>>(function);
    };
}

const Export kExports[] = {
    {"DllFreeMem", Slot<&DataLibrary::freeMem>(), true},
    {"GetPlantNoByName", Slot<&DataLibrary::getPlantNoByName>(), true},
    {"GetAggrNoByName", Slot<&DataLibrary::getAggrNoByName>(), true},
    {"GetPointNoByName", Slot<&DataLibrary::getPointNoByName>(), true},
    {"GetPlantName", Slot<&DataLibrary::getPlantName>(), true},
    {"GetAggrName", Slot<&DataLibrary::getAggrName>(), true},
    {"GetPointName", Slot<&DataLibrary::getPointName>(), true},
    {"GetAggrParent", Slot<&DataLibrary::getAggrParent>(), true},
    {"GetPlants", Slot<&DataLibrary::getPlants>(), true},
    {"GetAggrs", Slot<&DataLibrary::getAggrs>(), true},
    {"GetPoints", Slot<&DataLibrary::getPoints>(), true},
    {"GetPoint", Slot<&DataLibrary::getPoint>(), true},
    {"GetPointsData", Slot<&DataLibrary::getPointsData>(), true},
    {"GetOPCPropertiesCount", Slot<&DataLibrary::getOPCPropertiesCount>(), true},
    {"GetOPCPropertyIndex", Slot<&DataLibrary::getOPCPropertyIndex>(), true},
    {"GetAvailableOPCProperties", Slot<&DataLibrary::getAvailableOPCProperties>(), true},
    {"GetPointOPCProperties", Slot<&DataLibrary::getPointOPCProperties>(), true},
    {"GetPointOPCPropValues", Slot<&DataLibrary::getPointOPCPropValues>(), true},
    {"SetPoint", Slot<&DataLibrary::setPoint>(), true},
    {"DllInitialize", Slot<&DataLibrary::initialize>(), false},
    {"DllFinalize", Slot<&DataLibrary::finalize>(), false},
    {"DllCollectGarbage", Slot<&DataLibrary::collectGarbage>(), false},
    {"DllSetLogProc", Slot<&DataLibrary::setLogProc>(), false},
    {"DllSetWaitProc", Slot<&DataLibrary::setWaitProc>(), false},
    {"SetInfoLevel", Slot<&DataLibrary::setInfoLevel>(), false},
    {"GetPlantStamp", Slot<&DataLibrary::getPlantStamp>(), false},
};

// The library's memory goes back to it on every way out.
std::string TakeText(const DataLibrary& library, char16_t* text) {
    if (text == nullptr) return {};
    const std::unique_ptr<char16_t, decltype(library.freeMem)> owned{text, library.freeMem};
    return FromUtf16(std::u16string_view{owned.get()});
}

HRESULT TakeList(const DataLibrary& library, HRESULT result, char16_t** names, std::int32_t* numbers,
                 std::int32_t count, std::vector<NamedNumber>& list) {
    list.clear();
    for (std::int32_t index = 0; index < count; ++index) {
        if (result == S_OK) list.push_back({FromUtf16(std::u16string_view{names[index]}), numbers[index]});
        library.freeMem(names[index]);
    }
    library.freeMem(names);
    library.freeMem(numbers);
    return result;
}

void HostLog(const char* module, int level, const char* text) {
    ServerContext& context = ServerContext::Instance();
    if (level != 0 && !context.debugMode) return;
    context.Log(Format("<%s> %s", module, text));
}

// A write that waits for its command's outcome lets the other clients in meanwhile.
void HostWait(std::int32_t waiting) {
    thread_local std::optional<Apartment::Away> away;
    if (waiting != 0) {
        away.emplace();
    } else {
        away.reset();
    }
}

template <class T>
constexpr std::pair<double, double> RangeOf() {
    return {static_cast<double>(std::numeric_limits<T>::lowest()), static_cast<double>(std::numeric_limits<T>::max())};
}

std::optional<std::pair<double, double>> ClampRange(std::uint16_t type) {
    switch (type) {
        case VT_I1: return RangeOf<std::int8_t>();
        case VT_UI1: return RangeOf<std::uint8_t>();
        case VT_I2: return RangeOf<std::int16_t>();
        case VT_UI2: return RangeOf<std::uint16_t>();
        case VT_I4:
        case VT_INT: return RangeOf<std::int32_t>();
        case VT_UI4:
        case VT_UINT: return RangeOf<std::uint32_t>();
        // 2^63 itself does not fit: the bound is the largest double below it.
        case VT_I8: return std::pair{-0x1p63, std::nextafter(0x1p63, 0.0)};
        case VT_R4: return std::pair{-3.4e38, 3.4e38};
        default: return std::nullopt;
    }
}

}  // namespace

ServerContext& ServerContext::Instance() {
    static ServerContext context;
    return context;
}

bool ServerContext::LoadLibrary(std::string& failure) {
    if (library_.Loaded()) return true;
    const std::filesystem::path path = InstallationFolder() / "lib" / kLibraryFile;
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        const char* reason = dlerror();
        failure = FromUtf8(reason ? reason : "");
        return false;
    }
    DataLibrary bound;
    for (const Export& entry : kExports) {
        void* function = dlsym(module_, entry.name);
        if (function == nullptr && entry.required) {
            failure = Format("the library has no function %s", entry.name);
            dlclose(std::exchange(module_, nullptr));
            return false;
        }
        entry.bind(bound, function);
    }
    library_ = bound;
    if (library_.setLogProc) library_.setLogProc(&HostLog);
    if (library_.setWaitProc) library_.setWaitProc(&HostWait);
    if (library_.initialize) library_.initialize(0);
    if (library_.setInfoLevel) library_.setInfoLevel(infoLevel);
    return true;
}

void ServerContext::FreeLibrary() {
    if (!library_.Loaded()) return;
    if (library_.finalize) library_.finalize();
    if (library_.setLogProc) library_.setLogProc(nullptr);
    if (library_.setWaitProc) library_.setWaitProc(nullptr);
    library_ = {};
    dlclose(std::exchange(module_, nullptr));
}

std::int32_t ServerContext::PlantNoByName(const std::string& name) const {
    return library_.Loaded() ? library_.getPlantNoByName(ToUtf16(name).c_str()) : -1;
}

std::int32_t ServerContext::PointNoByName(std::int32_t plant, const std::string& name) const {
    return library_.Loaded() ? library_.getPointNoByName(plant, ToUtf16(name).c_str()) : -1;
}

// A name from the library; a failure is logged under the function's name and gives an empty name.
template <class Fetch>
std::string ServerContext::NameOf(std::string_view operation, Fetch fetch) const {
    if (!library_.Loaded()) return {};
    try {
        return TakeText(library_, fetch());
    } catch (const std::exception& error) {
        Instance().LogException(operation, error);
        return {};
    }
}

std::string ServerContext::PlantName(std::int32_t plant) const {
    return NameOf("GetPlantName()", [&] { return library_.getPlantName(plant); });
}

std::string ServerContext::PointName(std::int32_t plant, std::int32_t point) const {
    return NameOf("GetPointName()", [&] { return library_.getPointName(plant, point); });
}

HRESULT ServerContext::Plants(std::vector<NamedNumber>& plants) const {
    plants.clear();
    if (!library_.Loaded()) return E_FAIL;
    char16_t** names = nullptr;
    std::int32_t* numbers = nullptr;
    std::int32_t count = 0;
    const HRESULT result = library_.getPlants(&names, &numbers, &count);
    return TakeList(library_, result, names, numbers, count, plants);
}

HRESULT ServerContext::Points(std::int32_t plant, std::vector<NamedNumber>& points) const {
    points.clear();
    if (!library_.Loaded()) return E_FAIL;
    char16_t** names = nullptr;
    std::int32_t* numbers = nullptr;
    std::int32_t count = 0;
    const HRESULT result = library_.getPoints(plant, 0, &names, &numbers, &count);
    return TakeList(library_, result, names, numbers, count, points);
}

HRESULT ServerContext::ReadPoint(std::int32_t plant, std::int32_t point, PointReading& reading) const {
    if (!library_.Loaded()) return E_FAIL;
    return library_.getPoint(plant, point, &reading.value, &reading.quality, &reading.status, &reading.varType,
                             &reading.time);
}

std::optional<std::string> ServerContext::PlantStamp(std::int32_t plant) const {
    if (!library_.getPlantStamp) return std::nullopt;
    char* stamp = library_.getPlantStamp(plant);
    if (stamp == nullptr) return std::nullopt;
    std::string copy{stamp};
    library_.freeMem(stamp);
    return copy;
}

void ServerContext::CheckConfiguration() {
    try {
        std::vector<NamedNumber> plants;
        Plants(plants);
        bool changed = false;
        std::map<std::string, std::string> seen;
        for (const NamedNumber& plant : plants) {
            const std::optional<std::string> stamp = PlantStamp(plant.number);
            if (!stamp) continue;
            const auto noted = numberStamps_.find(plant.number);
            if (noted != numberStamps_.end() && noted->second != *stamp) changed = true;
            numberStamps_[plant.number] = *stamp;
            std::string key = std::to_string(plant.number) + "/" + *stamp;
            const auto known = stamps_.find(plant.name);
            if (known != stamps_.end() && known->second != key) changed = true;
            const auto named = names_.find(plant.number);
            if (named != names_.end() && named->second != plant.name) changed = true;
            names_[plant.number] = plant.name;
            seen[plant.name] = std::move(key);
        }
        for (auto& [name, key] : seen) stamps_[name] = key;
        if (!changed) return;
        for (ServerObject* object : ServerObjects()) object->ResolveItems();
    } catch (const std::exception& error) {
        LogException("ConfigurationWatch", error);
    }
}

void ServerContext::CatchUpConfiguration() {
    for (const auto& [plant, known] : numberStamps_) {
        const std::optional<std::string> stamp = PlantStamp(plant);
        // A plant that is down shows no stamp: its items stay, and read bad, until it runs again.
        if (stamp && *stamp != known) return CheckConfiguration();
    }
}

void ServerContext::NotePlant(std::int32_t plant) {
    if (plant < 0 || numberStamps_.contains(plant)) return;
    if (std::optional<std::string> stamp = PlantStamp(plant)) numberStamps_.emplace(plant, std::move(*stamp));
}

HRESULT ServerContext::WritePoint(std::int32_t plant, std::int32_t point, double value) {
    if (!library_.Loaded()) return E_FAIL;
    return library_.setPoint(plant, ++writeCounter_, point, value, 0);
}

bool ServerContext::OpenLog() {
    // The icon's thread writes to the log too.
    const std::scoped_lock lock{logMutex_};
    if (logOpen_) return true;
    const std::filesystem::path folder = VelGetSpecialDir(SpecialDir::CommonData) / "opcdaserver";
    if (!EnsureFolder(folder)) return false;
    logFile_ = folder / "opcdaserver.log";
    if (debugMode) {
        // A file of its own for every run: made here, so that two servers starting together never share one.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::filesystem::path candidate = folder / Format("srv%d.log", attempt + 1);
            const int made = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (made >= 0) {
                ::close(made);
                logFile_ = candidate;
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    LogSetFormat(LogFormat::TimeAndText);
    logOpen_ = LogSetDevice(LogDeviceType::File, logFile_.string()) == 0;
    return logOpen_;
}

void ServerContext::Log(const std::string& text) {
    if (OpenLog()) LogPrint(kServerLineLevel, text);
}

void ServerContext::LogException(std::string_view operation, const std::exception& error) {
    if (OpenLog()) {
        LogPrint(kUnexpectedLineLevel, Format("Неожиданная ошибка при вызове %s. %s"_cp, operation,
                                              std::string_view{error.what()}.substr(0, kMaxFailureText)));
    }
}

std::filesystem::path ServerContext::LogFile() const {
    const std::scoped_lock lock{logMutex_};
    return logFile_;
}

int ServerContext::SetInfoLevelOption(int level) {
    const int previous = infoLevel;
    level = std::clamp(level, 0, kMaxInfoLevel);
    if (level != previous) {
        infoLevel = level;
        Log(Format("Допустимый уровень передачи сигнала изменен с %d на %d"_cp, previous, level));
        if (library_.setInfoLevel) library_.setInfoLevel(level);
    }
    return previous;
}

unsigned ServerContext::SetMaxTransCountOption(long long count) {
    const unsigned previous = maxTransCount;
    // A negative count, taken as unsigned, is above the limit.
    const unsigned wanted = count < 0 || count > kMaxTransactions ? kMaxTransactions : static_cast<unsigned>(count);
    if (wanted != previous) {
        maxTransCount = wanted;
        Log(Format("Максимальное количество асинхронных транзакций чтения/записи изменено с %d на %d"_cp, previous,
                   wanted));
    }
    return previous;
}

bool ServerContext::RegisterServerObject(ServerObject* object) {
    const std::lock_guard lock{objectsMutex_};
    if (objects_.size() >= kMaxClients) return false;
    objects_.push_back(object);
    return true;
}

void ServerContext::UnregisterServerObject(ServerObject* object) {
    const std::lock_guard lock{objectsMutex_};
    std::erase(objects_, object);
}

std::vector<ServerObject*> ServerContext::ServerObjects() {
    const std::lock_guard lock{objectsMutex_};
    return objects_;
}

std::size_t ServerContext::ServerObjectCount() {
    const std::lock_guard lock{objectsMutex_};
    return objects_.size();
}

FILETIME DateToFileTime(double date) {
    const double units = std::round((date + kDaysFrom1601To1899) * kFileTimeUnitsPerDay);
    return units <= 0 ? 0 : static_cast<FILETIME>(units);
}

FILETIME NowFileTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    constexpr std::uint64_t kUnitsFrom1601To1970 = 116444736000000000ULL;
    return kUnitsFrom1601To1970 +
           static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
}

bool IsAcceptedItemType(std::uint16_t type) {
    switch (type) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_BOOL:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_INT:
        case VT_UINT: return true;
        default: return false;
    }
}

bool IsWritableValueType(std::uint16_t type) {
    return type != VT_DATE && IsAcceptedItemType(type);
}

HRESULT DoubleToVariant(double value, std::uint16_t type, Variant& result) {
    // Most points are reals and most items take them as they are: that needs no conversion.
    if (type == VT_R8 && !std::isnan(value)) {
        result = value;
        return S_OK;
    }
    bool clamped = false;
    if (std::isnan(value)) {
        value = 0;
        clamped = true;
    }
    if (const auto range = ClampRange(type)) {
        if (value < range->first || value > range->second) {
            value = std::clamp(value, range->first, range->second);
            clamped = true;
        }
        constexpr double kSmallestSingle = 1.5e-45;
        if (type == VT_R4 && value != 0 && std::fabs(value) < kSmallestSingle) {
            value = 0;
            clamped = true;
        }
    }
    const HRESULT converted = VariantChangeType(Variant{value}, type, result);
    return Succeeded(converted) && clamped ? DISP_E_OVERFLOW : converted;
}

}  // namespace velmora
