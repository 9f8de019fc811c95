#include "opc/server/library/exports.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/log/log.h"
#include "core/numbers/floats.h"
#include "core/points/point_io.h"
#include "core/points/value_cast.h"
#include "core/records/device.h"
#include "opc/server/library/plant_table.h"
#include "opc/server/library/point_data.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kDefaultInfoLevel = 2;
constexpr char kModuleName[] = "libopcdaserverlib.so";
constexpr int kLogUnexpected = 0;
constexpr int kLogEvent = 1;
constexpr std::size_t kMaxFailureText = 1024;
constexpr int kJournalLevel = 6;
constexpr int kJournalDevice = 10;  // the plant's runtime journal
constexpr int kSetValueLevelInSimulationRefused = 258;

std::mutex logMutex;
DataLibraryLogProc logProc = nullptr;
DataLibraryWaitProc waitProc = nullptr;
std::int16_t infoLevel = kDefaultInfoLevel;
std::mutex tableMutex;
std::unique_ptr<PlantTable> table;

void Log(int level, const std::string& text) {
    const std::lock_guard lock{logMutex};
    if (logProc != nullptr) logProc(kModuleName, level, text.c_str());
}

void LogUnexpected(const char* operation, const std::exception& error) {
    Log(kLogUnexpected, Format("Неожиданная ошибка при вызове %s. %s"_cp, operation,
                               std::string_view{error.what()}.substr(0, kMaxFailureText)));
}

// The body of an export that answers `fallback` on any failure: nothing escapes to the host.
template <class Result, class Body>
Result Guarded(Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

PlantBinding* Binding(int plant) {
    const std::lock_guard lock{tableMutex};
    return table ? table->Find(plant) : nullptr;
}

// Nothing renews the queue's image while its writer is down, nor while the administrator's cycle, which feeds it,
// stands still: its values are then old, and stay so until a whole cycle has run again.
bool ValuesAreStale(PlantBinding& binding) {
    return LinkQueueWriterIsDown(binding.shm, binding.queueWriter) || !CycleIsMoving(binding.cycle, binding.shm);
}

char16_t* NewText(std::string_view cp1251) {
    const std::u16string text = ToUtf16(cp1251);
    auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr) return nullptr;
    std::ranges::copy(text, copy);
    copy[text.size()] = u'\0';
    return copy;
}

std::optional<std::string> FromName(const char16_t* name) {
    if (name == nullptr) return std::nullopt;
    return FromUtf16(std::u16string_view{name});
}

bool IsVisible(const PointRecord& point) {
    return static_cast<std::int32_t>(point.infoLevel) >= infoLevel;
}

struct Named {
    std::string name;
    std::int32_t number;
};

// Hands a list out as the library's arrays, sorted by name caselessly.
HRESULT HandOut(std::vector<Named> list, char16_t*** names, std::int32_t** numbers, std::int32_t* count) {
    if (list.empty()) return S_FALSE;
    std::ranges::stable_sort(list, [](const Named& a, const Named& b) { return CompareText(a.name, b.name) < 0; });
    auto* nameArray = static_cast<char16_t**>(std::calloc(list.size(), sizeof(char16_t*)));
    auto* numberArray = static_cast<std::int32_t*>(std::calloc(list.size(), sizeof(std::int32_t)));
    bool complete = nameArray != nullptr && numberArray != nullptr;
    for (std::size_t index = 0; complete && index < list.size(); ++index) {
        nameArray[index] = NewText(list[index].name);
        numberArray[index] = list[index].number;
        complete = nameArray[index] != nullptr;
    }
    if (!complete) {
        for (std::size_t index = 0; nameArray != nullptr && index < list.size(); ++index) std::free(nameArray[index]);
        std::free(nameArray);
        std::free(numberArray);
        return E_OUTOFMEMORY;
    }
    *names = nameArray;
    *numbers = numberArray;
    *count = static_cast<std::int32_t>(list.size());
    return S_OK;
}

std::vector<Named> ReadyPlants() {
    std::vector<Named> plants;
    ShmEnumRoot(kShmVersion, [&](const RootEntry& entry) {
        if (entry.flags.Has(RootEntryFlags::Ready)) plants.push_back({PlantDisplayName(entry), entry.admId});
        return true;
    });
    return plants;
}

const std::unordered_map<std::string, int>& VisibleNames(PlantBinding& binding) {
    std::string stamp = binding.shm.header ? ConfigStamp(*binding.shm.header) : std::string{};
    if (stamp != binding.namesStamp || binding.namesInfoLevel != infoLevel) {
        binding.visibleByName.clear();
        for (int number = binding.Capacity() - 1; number >= 1; --number) {
            const PointRecord& point = binding.shm.points[static_cast<std::size_t>(number)];
            // A deleted row keeps its name in a slot that is free; it must not resolve.
            if (point.pointNo != 0 && IsVisible(point))
                binding.visibleByName[std::string{point.pointName.View()}] = number;
        }
        binding.namesStamp = std::move(stamp);
        binding.namesInfoLevel = infoLevel;
    }
    return binding.visibleByName;
}

// Record 0, and a slot whose point has been taken out of the configuration, which keeps its last state in the queue:
// neither is served.
bool IsConfigured(const PlantBinding& binding, int point) {
    return binding.shm.points[static_cast<std::size_t>(point)].pointNo != 0;
}

// The same for every slot, as one byte each: a read of many points looks here rather than at each point's record,
// which lies hundreds of bytes from the next one asked. The administrator writes the tables before the stamp, so a
// list read while a configuration is being switched in is read again once the stamp has changed.
const std::vector<std::uint8_t>& ConfiguredSlots(PlantBinding& binding) {
    std::string stamp = binding.shm.header ? ConfigStamp(*binding.shm.header) : std::string{};
    const auto capacity = static_cast<std::size_t>(binding.Capacity());
    if (!binding.shm.header || stamp != binding.configuredStamp || binding.configured.size() != capacity) {
        binding.configured.resize(capacity);
        for (std::size_t point = 0; point < capacity; ++point)
            binding.configured[point] = IsConfigured(binding, static_cast<int>(point)) ? 1 : 0;
        binding.configuredStamp = std::move(stamp);
    }
    return binding.configured;
}

bool UnpackFirst(const LinkPacket& packet, PointRuntime& point) {
    const std::span<const std::byte> bytes = packet.Bytes();
    if (bytes.size() <= sizeof(LinkPacketHeader)) return false;
    return LinkUnpackPoint(bytes.subspan(sizeof(LinkPacketHeader)), &point, nullptr) > 0;
}

HRESULT PropertyValues(int plant, int point, int count, const std::uint32_t* ids, HRESULT* results, Variant* values) {
    if (plant < 0 || point < 0 || count < 0) return E_FAIL;
    PlantBinding* binding = Binding(plant);
    if (binding == nullptr || binding->shm.points.empty() || binding->shm.pointRuntime.empty() || count == 0 ||
        point > binding->Capacity() - 1) {
        return S_OK;
    }
    const PointRecord& record = binding->shm.points[static_cast<std::size_t>(point)];
    if (record.pointNo == 0) return S_OK;
    // The run-time record is not renewed either while the cycle stands still: its value is then old.
    PointRuntime runtime = binding->shm.pointRuntime[static_cast<std::size_t>(point)];
    if (!CycleIsMoving(binding->cycle, binding->shm)) runtime.status.Set(kLostKeeperMark);
    const auto deviceNo = static_cast<std::size_t>(record.deviceNo);
    const DeviceRecord* device =
        record.deviceNo > 0 && deviceNo < binding->shm.devices.size() ? &binding->shm.devices[deviceNo] : nullptr;
    HRESULT result = S_OK;
    for (int index = 0; index < count; ++index) {
        const bool known = PointPropertyValue(ids[index], record, runtime, device, values[index]);
        results[index] = known ? S_OK : OPC_E_INVALID_PID;
        if (!known) result = S_FALSE;
    }
    return result;
}

void NoteInPlantJournal(std::int32_t plant, const std::string& line) {
    if (LogGetLevel() < kJournalLevel || LogSetDevice2(LogDeviceType::AdminJournal, plant) != 0) return;
    LogPrintTo(LogTarget::Secondary, kJournalLevel, line);
    LogSetDevice2(LogDeviceType::None);
}

// Fills the record's entries for the listed properties and, when asked, their values.
HRESULT PointProperties(int plant, int point, int count, bool returnValues, const std::uint32_t* ids,
                        OPCITEMPROPERTIES* record) {
    HRESULT result = S_OK;
    record->hrErrorID = S_OK;
    record->pItemProperties.resize(static_cast<std::size_t>(count));
    const auto properties = ItemPropertyTable();
    for (int index = 0; index < count; ++index) {
        OPCITEMPROPERTY& entry = record->pItemProperties[static_cast<std::size_t>(index)];
        entry.hrErrorID = S_OK;
        const int known = ItemPropertyIndex(ids[index]);
        if (known < 0) {
            entry.hrErrorID = OPC_E_INVALID_PID;
            entry.dwPropertyID = 0;
            record->hrErrorID = S_FALSE;
            result = S_FALSE;
            continue;
        }
        const ItemProperty& property = properties[static_cast<std::size_t>(known)];
        entry.vtDataType = property.varType;
        entry.dwPropertyID = property.id;
        entry.szDescription = ToUtf16(property.description);
    }
    if (!returnValues) return result;
    std::vector<Variant> values(static_cast<std::size_t>(count));
    std::vector<HRESULT> results(static_cast<std::size_t>(count), S_OK);
    record->hrErrorID = PropertyValues(plant, point, count, ids, results.data(), values.data());
    if (record->hrErrorID != S_OK) return S_FALSE;
    for (std::size_t index = 0; index < values.size(); ++index) {
        OPCITEMPROPERTY& entry = record->pItemProperties[index];
        entry.vValue = std::move(values[index]);
        if (Succeeded(entry.hrErrorID)) entry.hrErrorID = results[index];
    }
    return result;
}

}  // namespace

extern "C" {

void DllInitialize(std::int32_t flag) {
    const std::lock_guard lock{tableMutex};
    if (flag == 0 && !table) table = std::make_unique<PlantTable>(&Log);
}

void DllFinalize() {
    const std::lock_guard lock{tableMutex};
    table.reset();
}

void DllCollectGarbage() {
    const std::lock_guard lock{tableMutex};
    if (table) table->CollectGarbage();
}

void DllSetLogProc(DataLibraryLogProc log) {
    const std::lock_guard lock{logMutex};
    logProc = log;
}

void DllSetWaitProc(DataLibraryWaitProc wait) {
    waitProc = wait;
}

void DllFreeMem(void* memory) {
    std::free(memory);
}

void SetInfoLevel(std::int32_t level) {
    infoLevel = static_cast<std::int16_t>(level);
}

HRESULT GetPlants(char16_t*** names, std::int32_t** numbers, std::int32_t* count) {
    if (names == nullptr || numbers == nullptr || count == nullptr) return E_FAIL;
    *names = nullptr;
    *numbers = nullptr;
    *count = 0;
    try {
        return HandOut(ReadyPlants(), names, numbers, count);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        LogUnexpected("GetPlants()", error);
        return E_FAIL;
    }
}

std::int32_t GetPlantNoByName(const char16_t* name) {
    return Guarded(-1, [&] {
        const std::optional<std::string> wanted = FromName(name);
        if (!wanted) return -1;
        std::int32_t found = -1;
        ShmEnumRoot(kShmVersion, [&](const RootEntry& entry) {
            if (entry.flags.Has(RootEntryFlags::Ready) && PlantDisplayName(entry) == *wanted) found = entry.admId;
            return found < 0;
        });
        return found;
    });
}

char16_t* GetPlantName(std::int32_t plant) {
    return Guarded<char16_t*>(nullptr, [&] {
        std::optional<std::string> name;
        ShmEnumRoot(kShmVersion, [&](const RootEntry& entry) {
            if (entry.admId == plant && entry.flags.Has(RootEntryFlags::Ready)) name = PlantDisplayName(entry);
            return !name;
        });
        return name ? NewText(*name) : nullptr;
    });
}

char* GetPlantStamp(std::int32_t plant) {
    return Guarded<char*>(nullptr, [&]() -> char* {
        PlantBinding* binding = Binding(plant);
        if (binding == nullptr || binding->shm.header == nullptr) return nullptr;
        const std::string stamp = ConfigStamp(*binding->shm.header);
        auto* copy = static_cast<char*>(std::malloc(stamp.size() + 1));
        if (copy != nullptr) std::memcpy(copy, stamp.c_str(), stamp.size() + 1);
        return copy;
    });
}

HRESULT GetAggrs(std::int32_t, std::int32_t, char16_t*** names, std::int32_t** numbers, std::int32_t* count) {
    if (names == nullptr || numbers == nullptr || count == nullptr) return E_FAIL;
    *names = nullptr;
    *numbers = nullptr;
    *count = 0;
    return S_OK;
}

std::int32_t GetAggrNoByName(std::int32_t, const char16_t*) {
    return -1;
}

char16_t* GetAggrName(std::int32_t, std::int32_t) {
    return nullptr;
}

std::int32_t GetAggrParent(std::int32_t, std::int32_t) {
    return -1;
}

HRESULT GetPoints(std::int32_t plant, std::int32_t aggregate, char16_t*** names, std::int32_t** numbers,
                  std::int32_t* count) {
    if (names == nullptr || numbers == nullptr || count == nullptr) return E_FAIL;
    *names = nullptr;
    *numbers = nullptr;
    *count = 0;
    try {
        PlantBinding* binding = Binding(plant);
        if (binding == nullptr) return E_FAIL;
        std::vector<Named> points;
        for (int number = 1; number < binding->Capacity(); ++number) {
            const PointRecord& point = binding->shm.points[static_cast<std::size_t>(number)];
            if (point.pointNo == 0 || !IsVisible(point) || (aggregate != 0 && point.aggrNo != aggregate)) continue;
            points.push_back({std::string{point.pointName.View()}, number});
        }
        return HandOut(std::move(points), names, numbers, count);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        LogUnexpected("GetPoints()", error);
        return E_FAIL;
    }
}

std::int32_t GetPointNoByName(std::int32_t plant, const char16_t* name) {
    return Guarded(-1, [&] {
        const std::optional<std::string> wanted = FromName(name);
        PlantBinding* binding = wanted ? Binding(plant) : nullptr;
        if (binding == nullptr) return -1;
        const auto& names = VisibleNames(*binding);
        const auto found = names.find(*wanted);
        return found == names.end() ? -1 : found->second;
    });
}

char16_t* GetPointName(std::int32_t plant, std::int32_t point) {
    return Guarded<char16_t*>(nullptr, [&]() -> char16_t* {
        PlantBinding* binding = Binding(plant);
        if (binding == nullptr || point < 0 || point >= binding->Capacity()) return nullptr;
        return NewText(binding->shm.points[static_cast<std::size_t>(point)].pointName.View());
    });
}

HRESULT GetPointsData(std::int32_t plant, std::int32_t count, const std::int32_t* points, double* values,
                      std::int32_t* qualities, std::uint32_t* statuses, double* times, HRESULT* results) {
    try {
        PlantBinding* binding = Binding(plant);
        if (binding == nullptr) {
            std::fill_n(results, count, OPCSRV_E_NOCONFIG);
            return OPCSRV_E_NOCONFIG;
        }
        // One request for all the listed points that exist; the others get their answer at once.
        std::vector<int>& asked = binding->asked;
        std::vector<int>& askedAt = binding->askedAt;
        asked.clear();
        askedAt.clear();
        const std::vector<std::uint8_t>& configured = ConfiguredSlots(*binding);
        for (int index = 0; index < count; ++index) {
            const int point = points[index];
            if (point < 0 || point > binding->Capacity() - 1) {
                results[index] = OPC_E_UNKNOWNITEMID;
                continue;
            }
            results[index] = OPCSRV_E_NOCONFIG;
            if (configured[static_cast<std::size_t>(point)] == 0) continue;
            asked.push_back(point);
            askedAt.push_back(index);
        }
        // The states are copied out of the queue's image, each to the place of its request (a point listed twice
        // is copied twice under the same lock), and unpacked here: the lock is held for the copy alone.
        std::vector<PointRuntime>& states = binding->states;
        std::vector<std::uint8_t>& changed = binding->changed;
        states.resize(asked.size());
        changed.resize(asked.size());
        double last = kNoPacket;
        if (asked.empty() || LinkCopyPointsData(binding->points, &last, asked, states, changed) <= 0) return S_OK;
        const bool stale = ValuesAreStale(*binding);
        for (std::size_t k = 0; k < asked.size(); ++k) {
            if (changed[k] == 0) continue;
            PointRuntime& runtime = states[k];
            if (stale) runtime.status.Set(kLostKeeperMark);
            const int index = askedAt[k];
            if (values) values[index] = runtime.value;
            if (qualities) qualities[index] = PointQuality(runtime.status, runtime.time);
            if (statuses) statuses[index] = runtime.status.Bits();
            if (times) times[index] = runtime.time;
            results[index] = S_OK;
        }
        return S_OK;
    } catch (const std::exception& error) {
        LogUnexpected("GetPoint()", error);
        std::fill_n(results, count, E_FAIL);
        return E_FAIL;
    }
}

HRESULT GetPoint(std::int32_t plant, std::int32_t point, double* value, std::int32_t* quality, std::uint32_t* status,
                 std::int32_t* varType, double* time) {
    try {
        PlantBinding* binding = Binding(plant);
        if (binding == nullptr) return OPCSRV_E_NOCONFIG;
        if (point < 0 || point > binding->Capacity() - 1) return OPC_E_UNKNOWNITEMID;
        if (!IsConfigured(*binding, point)) return OPCSRV_E_NOCONFIG;
        double last = kNoPacket;
        const int single[] = {point};
        if (LinkGetPointsData(binding->points, &last, std::span<const int>{single}, binding->packet) <= 0) {
            return OPCSRV_E_NOCONFIG;
        }
        PointRuntime runtime;
        if (!UnpackFirst(binding->packet, runtime)) return OPCSRV_E_NOCONFIG;
        if (ValuesAreStale(*binding)) runtime.status.Set(kLostKeeperMark);
        if (value) *value = runtime.value;
        if (quality) *quality = PointQuality(runtime.status, runtime.time);
        if (status) *status = runtime.status.Bits();
        if (varType) *varType = PointVarType(runtime.valueType);
        if (time) *time = runtime.time;
        return S_OK;
    } catch (const std::exception& error) {
        LogUnexpected("GetPoint()", error);
        return E_FAIL;
    }
}

HRESULT SetPoint(std::int32_t plant, std::int32_t, std::int32_t point, double value, std::int32_t) {
    try {
        PlantBinding* binding = Binding(plant);
        if (binding == nullptr) return OPCSRV_E_NOCONTROL;
        // The control manager drops a command for a slot without a point, after the client was told it was done.
        if (point < 0 || point > binding->Capacity() - 1 || !IsConfigured(*binding, point)) return OPC_E_UNKNOWNITEMID;
        // The journal line comes first, so a refused command still leaves its trace.
        NoteInPlantJournal(
            plant, Format("OPCDA: Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка %d, значение %f, тип УРОВЕНЬ"_cp, point,
                          value));
        // The control manager would refuse these too, but only after the client had been told that it was written.
        const auto refuse = [&](const char* reason, HRESULT result) {
            NoteInPlantJournal(
                plant, Format("OPCDA: Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка %d, значение %f: отклонена, %s"_cp,
                              point, value, std::string_view{reason}));
            return result;
        };
        if (!HeldValue(value, binding->shm.points[point].daType)) {
            return refuse("значение вне диапазона типа точки"_cp, OPC_E_RANGE);
        }
        if (binding->shm.pointRuntime[point].status.Has(PointStatus::Simulated)) {
            return refuse("точка в режиме имитации"_cp, OPC_E_BADRIGHTS);
        }
        // The write is done once the command is taken where it is carried out, on this node or on the point's own.
        DirectOutcome outcome;
        const DirectCommand command{.code = DirectCommandCode::SetValue,
                                    .mode = kSetValueLevelInSimulationRefused,
                                    .number = point,
                                    .value = value};
        // The wait, which for another node's point may take seconds, goes through a queue end of its own: the host
        // may call in again meanwhile, and the binding may even be dropped.
        MqQueue queue;
        if (DirectOpenQueue(binding->shm, kMqVersion, queue) != 0) return OPCSRV_E_NOCONTROL;
        if (waitProc != nullptr) waitProc(1);
        const int answered = DirectRequest(queue, command, outcome);
        if (waitProc != nullptr) waitProc(0);
        if (answered < 0) return OPCSRV_E_NOCONTROL;
        if (answered == 0) return refuse("нет ответа от диспетчера команд"_cp, OPCSRV_E_NOCONTROL);
        if (outcome.result == DirectResult::Unanswered) {
            // OPC has no word for an end that is not known: the write fails, and the journal says that it may be done.
            NoteInPlantJournal(
                plant,
                Format("OPCDA: Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка %d, значение %f: не подтверждена, %s"_cp,
                       point, value, DirectFailureReason(outcome)));
            return OPCSRV_E_NOCONTROL;
        }
        return Succeeded(outcome.result) ? S_OK : refuse(DirectFailureReason(outcome).c_str(), OPCSRV_E_NOCONTROL);
    } catch (const std::exception& error) {
        LogUnexpected("WritePoint()", error);
        return E_FAIL;
    }
}

std::int32_t GetOPCPropertiesCount() {
    return static_cast<std::int32_t>(ItemPropertyTable().size());
}

std::int32_t GetOPCPropertyIndex(std::uint32_t id) {
    return ItemPropertyIndex(id);
}

HRESULT GetAvailableOPCProperties(std::int32_t count, std::uint32_t* ids, std::u16string* descriptions,
                                  std::uint16_t* varTypes) {
    const auto properties = ItemPropertyTable();
    const auto filled = std::min(static_cast<std::size_t>(std::max(count, 0)), properties.size());
    // A description that cannot be made stops the filling there.
    return Guarded(E_OUTOFMEMORY, [&] {
        for (std::size_t index = 0; index < filled; ++index) {
            if (ids) ids[index] = properties[index].id;
            if (descriptions) descriptions[index] = ToUtf16(properties[index].description);
            if (varTypes) varTypes[index] = properties[index].varType;
        }
        return S_OK;
    });
}

HRESULT GetPointOPCProperties(std::int32_t plant, std::int32_t point, std::int32_t count, bool returnValues,
                              const std::uint32_t* ids, OPCITEMPROPERTIES* record) {
    if (count < 0 || (returnValues && (plant < 0 || point < 0)) || record == nullptr) return E_FAIL;
    try {
        return PointProperties(plant, point, count, returnValues, ids, record);
    } catch (const std::bad_alloc&) {
        record->hrErrorID = E_OUTOFMEMORY;
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        LogUnexpected("GetPointOPCProperties()", error);
        return E_FAIL;
    }
}

HRESULT GetPointOPCPropValues(std::int32_t plant, std::int32_t point, std::int32_t count, const std::uint32_t* ids,
                              HRESULT* results, Variant* values) {
    try {
        return PropertyValues(plant, point, count, ids, results, values);
    } catch (const std::exception& error) {
        LogUnexpected("GetPointOPCPropValues()", error);
        return E_FAIL;
    }
}

}  // extern "C"

}  // namespace velmora
