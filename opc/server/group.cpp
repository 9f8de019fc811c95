#include "opc/server/group.h"

#include <algorithm>

#include "core/numbers/floats.h"
#include "opc/common/variant_change.h"
#include "opc/server/enumerators.h"
#include "opc/server/item_ids.h"
#include "opc/server/server_context.h"
#include "opc/server/server_object.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kLeastRate = 100;
constexpr auto kAsyncPeriod = 500ms;
constexpr std::uint16_t kQualityOutOfService = 0x1C;
constexpr std::uint32_t kEuAnalog = 1;
constexpr std::uint32_t kPropCanonicalType = 1;
constexpr std::uint32_t kPropEuType = 7;
constexpr std::uint32_t kPropEuInfo = 8;
constexpr int kMaxCloneNumber = 100;

ApartmentQueue& AsyncWrites() {
    static ApartmentQueue writes;
    return writes;
}

bool IsGoodQuality(std::int32_t quality) {
    return (quality & OPC_QUALITY_MASK) == OPC_QUALITY_MASK;
}

ServerContext& Context() {
    return ServerContext::Instance();
}

// The canonical type, EU type and EU info of a point.
struct PointNature {
    std::uint16_t canonicalType = VT_EMPTY;
    std::int32_t euType = 0;
    Variant euInfo;
};

HRESULT ReadNature(std::int32_t plant, std::int32_t point, PointNature& nature) {
    const DataLibrary& library = Context().Library();
    if (!library.Loaded()) return E_FAIL;
    const std::uint32_t ids[] = {kPropCanonicalType, kPropEuType, kPropEuInfo};
    HRESULT results[3] = {E_FAIL, E_FAIL, E_FAIL};
    Variant values[3];
    const HRESULT result = library.getPointOPCPropValues(plant, point, 3, ids, results, values);
    if (Failed(result)) return result;
    if (results[0] == S_OK) nature.canonicalType = static_cast<std::uint16_t>(values[0].AsInt());
    if (results[1] == S_OK) nature.euType = values[1].AsInt();
    if (results[2] == S_OK) nature.euInfo = values[2];
    return S_OK;
}

// The span of an EU range: high less low of a pair, otherwise 0.
double EuSpan(const Variant& euInfo) {
    const auto* range = euInfo.GetIf<VarArray>();
    return range && range->size() == 2 ? (*range)[1].AsDouble() - (*range)[0].AsDouble() : 0;
}

}  // namespace

Group::Group(std::weak_ptr<ServerObject> server, std::uint32_t instance, std::string name)
    : server_(std::move(server)), instance_(instance), name_(std::move(name)) {
    if (Context().debugMode) Log(Format("<%d> OPCGroup.Create( Name=\"%s\" )", instance_, name_));
}

Group::~Group() {
    const auto apartment = Apartment::Enter();
    StopTimers();
    for (const auto& item : slots_) {
        if (item) LogItemRemoved(*item);
    }
    if (Context().debugMode) Log(Format("<%d> OPCGroup.Destroy( Name=\"%s\" )", instance_, name_));
}

std::uint32_t Group::ReviseRate(std::uint32_t requested) {
    return std::max(requested, kLeastRate);
}

void Group::SetUpdateRate(std::uint32_t rate) {
    if (rate == updateRate_ && (rate == 0 || updateTimer_.IsRunning())) return;
    updateRate_ = rate;
    updateTimer_.Stop();
    if (rate != 0) updateTimer_.Start(std::chrono::milliseconds{rate}, [this] { UpdateTick(); });
}

void Group::SetKeepAliveTime(std::uint32_t time) {
    if (time == keepAlive_) return;
    keepAlive_ = time;
    keepAliveTimer_.Stop();
    if (time != 0) keepAliveTimer_.Start(std::chrono::milliseconds{time}, [this] { KeepAliveTick(); });
}

void Group::Configure(bool active, std::uint32_t hClient, std::uint32_t hServer, std::uint32_t lcid,
                      std::int32_t timeBias, float deadband) {
    active_ = active;
    hClient_ = hClient;
    hServer_ = hServer;
    lcid_ = lcid;
    timeBias_ = timeBias;
    deadband_ = deadband;
    CopyAllToTick();
    asyncTimer_.Start(kAsyncPeriod, [this] { AsyncTick(); });
}

void Group::StopTimers() {
    updateTimer_.Stop();
    keepAliveTimer_.Stop();
    asyncTimer_.Stop();
}

void Group::ResolveItems() {
    planStale_ = true;
    PlantLookup plants;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        GroupItem* const item = slots_[slot].get();
        if (!item || item->itemId.empty()) continue;
        ItemTarget target;
        if (Failed(ParseItemID(item->itemId, {}, ItemKind::Point, target, plants))) {
            // The next tick reports it unknown to the client and drops it.
            item->plant = -1;
            item->point = -1;
            CopyToTick(slot);
            continue;
        }
        item->plant = target.plant;
        item->point = target.point;
        // What the point does not tell stays as it was, but for its EU range, which may have gone with it.
        PointNature nature{.canonicalType = item->canonicalType, .euType = item->euType, .euInfo = {}};
        ReadNature(item->plant, item->point, nature);
        item->canonicalType = nature.canonicalType;
        item->euType = nature.euType;
        item->euInfo = nature.euInfo;
        CopyToTick(slot);
    }
    // What is queued goes to the point its item names now, whose number may have moved with the configuration; that
    // of an item removed since stays as it was queued.
    for (Transaction& transaction : transactions_) {
        for (TransEntry& entry : transaction.entries) {
            const GroupItem* const item = FindItem(entry.hServer);
            if (item == nullptr || item->serial != entry.serial) continue;
            entry.plant = item->plant;
            entry.point = item->point;
        }
    }
}

std::size_t Group::ItemCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(slots_, [](const auto& item) { return item != nullptr; }));
}

HRESULT Group::QueryInterface(const std::string& riid, Out<UnknownPtr> object) {
    return QueryOwnInterface(shared_from_this(), riid, *object);
}

void Group::Log(const std::string& text) const {
    Context().Log(text);
}

template <class... Args>
void Group::Trace(std::string_view format, const Args&... args) const {
    if (Context().debugMode) Log(Format(format, instance_, args..., name_));
}

void Group::LogItemAdded(const GroupItem& item) const {
    const std::string id = FromUtf16(item.itemId);
    if (Context().debugMode) {
        Log(
            Format("<%d> TOPCItemList.Notify( Action=lnAdded, szItemId=\"%s\", bActive=%d, dwAccessRights=0x%.8x, "
                   "vtReqDataType=%d ) (\"%s\")",
                   instance_, id, item.active, item.accessRights, item.requestedType, name_));
    } else {
        Log(
            Format("<%d> В группу \"%s\" добавлена точка \"%s\" (номер %d): Active=%d, AccessRights=0x%.8x, "
                   "ReqDataType=%d"_cp,
                   instance_, name_, id, item.point, item.active, item.accessRights, item.requestedType));
    }
}

void Group::LogItemRemoved(const GroupItem& item) const {
    const std::string id = FromUtf16(item.itemId);
    if (Context().debugMode) {
        Log(Format("<%d> TOPCItemList.Notify( Action=lnDeleted, szItemId=\"%s\" ) (\"%s\")", instance_, id, name_));
    } else {
        Log(Format("<%d> Из группы \"%s\" удалена точка \"%s\" (номер %d)"_cp, instance_, name_, id, item.point));
    }
}

GroupItem* Group::FindItem(std::uint32_t hServer) {
    if (hServer == 0 || hServer > slots_.size()) return nullptr;
    return slots_[hServer - 1].get();
}

// Small, so that a tick of many items reads as few cache lines as it can.
static_assert(sizeof(TickItem) <= 32);

void Group::CopyToTick(std::size_t slot) {
    const GroupItem& item = *slots_[slot];
    TickItem& tick = tickItems_[slot];
    tick.analog = item.euType == static_cast<std::int32_t>(kEuAnalog);
    // Only an analog item has a range: the EU info of an enumerated one holds texts.
    const float percent = item.deadband >= 0 ? item.deadband : deadband_;
    tick.tolerance = tick.analog ? static_cast<float>(percent / 100.0 * EuSpan(item.euInfo)) : 0;
    tick.hClient = item.hClient;
    tick.requestedType = item.requestedType;
    tick.readable = (item.accessRights & OPC_READABLE) != 0;
    tick.resolved = item.plant >= 0 && item.point >= 0;
}

void Group::CopyAllToTick() {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (slots_[slot]) CopyToTick(slot);
    }
}

void Group::DeleteItem(std::uint32_t hServer) {
    if (GroupItem* item = FindItem(hServer)) {
        LogItemRemoved(*item);
        slots_[hServer - 1].reset();
        tickItems_[hServer - 1] = {};
        firstFree_ = std::min<std::size_t>(firstFree_, hServer - 1);
        planStale_ = true;
    }
}

std::shared_ptr<IOPCDataCallback> Group::Sink() const {
    return sink_.As<IOPCDataCallback>();
}

// --- group state ---

HRESULT Group::GetState(Out<std::uint32_t> pUpdateRate, Out<bool> pActive, Out<std::u16string> ppName,
                        Out<std::int32_t> pTimeBias, Out<float> pPercentDeadband, Out<std::uint32_t> pLCID,
                        Out<std::uint32_t> phClientGroup, Out<std::uint32_t> phServerGroup) {
    const auto apartment = Apartment::Enter();
    pUpdateRate = updateRate_;
    pActive = active_;
    ppName = ToUtf16(name_);
    pTimeBias = timeBias_;
    pPercentDeadband = deadband_;
    pLCID = lcid_;
    phClientGroup = hClient_;
    phServerGroup = hServer_;
    if (Context().debugMode) {
        Log(
            Format("<%d> IOPCGroupStateMgt2.GetState( [out]UpdRate=%u, [out]Active=%d, [out]TimeBias=%d )=0x%.8x "
                   "(\"%s\")",
                   instance_, updateRate_, active_ ? 1 : 0, timeBias_, 0, name_));
    }
    return S_OK;
}

HRESULT Group::SetState(const std::optional<std::uint32_t>& pRequestedUpdateRate, Out<std::uint32_t> pRevisedUpdateRate,
                        const std::optional<bool>& pActive, const std::optional<std::int32_t>& pTimeBias,
                        const std::optional<float>& pPercentDeadband, const std::optional<std::uint32_t>& pLCID,
                        const std::optional<std::uint32_t>& phClientGroup) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCGroupStateMgt.SetState()", [&] {
        if (pPercentDeadband && !(*pPercentDeadband >= 0 && *pPercentDeadband <= 100)) return E_INVALIDARG;
        if (pActive) active_ = *pActive;
        if (pTimeBias) timeBias_ = *pTimeBias;
        if (pPercentDeadband) {
            deadband_ = *pPercentDeadband;
            CopyAllToTick();
        }
        if (pLCID) lcid_ = *pLCID;
        if (phClientGroup) hClient_ = *phClientGroup;
        if (!pRequestedUpdateRate) return S_OK;
        const std::uint32_t revised = ReviseRate(*pRequestedUpdateRate);
        pRevisedUpdateRate = revised;
        SetUpdateRate(revised);
        return revised != *pRequestedUpdateRate ? OPC_S_UNSUPPORTEDRATE : S_OK;
    });
    if (Context().debugMode) {
        Log(
            Format("<%d> IOPCGroupStateMgt2.SetState( [in]ReqUpdRate=%u, [in]Active=%d, [in]TimeBias=%d, [in]LCID=%d, "
                   "[out]UpdRate=%u )=0x%.8x (\"%s\")",
                   instance_, pRequestedUpdateRate.value_or(0), pActive.value_or(false) ? 1 : 0, pTimeBias.value_or(0),
                   pLCID.value_or(0), updateRate_, result, name_));
    } else {
        Log(Format("<%d> Группе \"%s\" установлено состояние: Active=%d, TimeBias=%d, LCID=%d, UpdRate=%u (0x%.8x)"_cp,
                   instance_, name_, active_ ? 1 : 0, timeBias_, lcid_, updateRate_, result));
    }
    return result;
}

HRESULT Group::SetName(const std::u16string& szName) {
    const auto apartment = Apartment::Enter();
    const std::string wanted = FromUtf16(szName);
    HRESULT result = S_OK;
    const auto server = server_.lock();
    if (wanted.empty()) {
        result = E_INVALIDARG;
    } else if (!server || server->NameTaken(wanted)) {
        result = server ? OPC_E_DUPLICATENAME : E_FAIL;
    } else if (!server->RenameGroup(name_, wanted)) {
        result = E_FAIL;
    } else {
        name_ = wanted;
    }
    Log(Context().debugMode ? Format("<%d> IOPCGroupStateMgt2.SetName( [in]Name=\"%s\" )=0x%.8x (\"%s\")", instance_,
                                     wanted, result, name_)
                            : Format("<%d> Группе \"%s\" установлено имя \"%s\" (0x%.8x)"_cp, instance_, name_,
                                     wanted.empty() ? std::string{"(null)"} : wanted, result));
    return result;
}

HRESULT Group::CloneGroup(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) {
    const auto apartment = Apartment::Enter();
    return CatchUnexpected("IOPCGroupStateMgt.CloneGroup()", [&] {
        *ppUnk = {};
        HRESULT result = S_OK;
        const auto server = server_.lock();
        std::string name = FromUtf16(szName);
        if (!server) {
            result = E_FAIL;
        } else {
            if (name.empty()) {
                for (int number = 0; number <= kMaxCloneNumber; ++number) {
                    name = Format("Group%d", number);
                    if (!server->NameTaken(name)) break;
                }
            }
            if (server->NameTaken(name)) {
                result = OPC_E_DUPLICATENAME;
            } else {
                auto clone = std::make_shared<Group>(server_, instance_, name);
                result = QueryOwnInterface(clone, riid, *ppUnk);
                if (Succeeded(result)) {
                    // The copies have sent nothing yet.
                    for (const auto& item : slots_) {
                        if (!item) continue;
                        auto copy = std::make_unique<GroupItem>(*item);
                        copy->serial = ++clone->lastSerial_;
                        copy->hServer = static_cast<std::uint32_t>(clone->slots_.size() + 1);
                        clone->LogItemAdded(*copy);
                        clone->slots_.push_back(std::move(copy));
                        clone->tickItems_.emplace_back();
                        clone->CopyToTick(clone->slots_.size() - 1);
                    }
                    const std::uint32_t handle = server->Adopt(clone);
                    clone->Configure(false, hClient_, handle, lcid_, timeBias_, deadband_);
                    clone->SetUpdateRate(updateRate_);
                    clone->SetKeepAliveTime(keepAlive_);
                }
            }
        }
        Log(Context().debugMode ? Format("<%d> IOPCGroupStateMgt2.CloneGroup( [in]CloneName=\"%s\" )=0x%.8x (\"%s\")",
                                         instance_, FromUtf16(szName), result, name_)
                                : Format("<%d> Создана копия группы \"%s\" с именем \"%s\" (0x%.8x)"_cp, instance_,
                                         name_, szName.empty() ? std::string{"(null)"} : FromUtf16(szName), result));
        return result;
    });
}

HRESULT Group::SetKeepAlive(std::uint32_t dwKeepAliveTime, Out<std::uint32_t> pdwRevisedKeepAliveTime) {
    const auto apartment = Apartment::Enter();
    const std::uint32_t revised = dwKeepAliveTime == 0 ? 0 : ReviseRate(dwKeepAliveTime);
    SetKeepAliveTime(revised);
    pdwRevisedKeepAliveTime = revised;
    const HRESULT result = revised == dwKeepAliveTime ? S_OK : OPC_S_UNSUPPORTEDRATE;
    Log(Context().debugMode
            ? Format("<%d> IOPCGroupStateMgt2.SetKeepAlive( [in]ReqKATime=%u, [out]KATime=%u )=0x%.8x (\"%s\")",
                     instance_, dwKeepAliveTime, revised, result, name_)
            : Format("<%d> Группе \"%s\" установлен интервал оповещения о состоянии в %u мсек. (0x%.8x)"_cp, instance_,
                     name_, revised, result));
    return result;
}

HRESULT Group::GetKeepAlive(Out<std::uint32_t> pdwKeepAliveTime) {
    const auto apartment = Apartment::Enter();
    pdwKeepAliveTime = keepAlive_;
    Trace("<%d> IOPCGroupStateMgt2.GetKeepAlive( [out]KATime=%u)=0x%.8x (\"%s\")", keepAlive_, S_OK);
    return S_OK;
}

// --- items ---

HRESULT Group::AddItems(const std::vector<OPCITEMDEF>& pItemArray, Out<std::vector<OPCITEMRESULT>> ppAddResults,
                        Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    return CatchUnexpected("IOPCItemMgt.AddItems()", [&] {
        ppAddResults->clear();
        ppErrors->clear();
        if (pItemArray.empty()) return E_INVALIDARG;
        std::vector<OPCITEMRESULT> results(pItemArray.size());
        std::vector<HRESULT> errors(pItemArray.size(), S_OK);
        PlantLookup plants;
        for (std::size_t index = 0; index < pItemArray.size(); ++index) {
            const OPCITEMDEF& definition = pItemArray[index];
            ItemTarget target;
            errors[index] = ParseItemID(definition.szItemID, definition.szAccessPath, ItemKind::Point, target, plants);
            if (Failed(errors[index])) {
                Log(
                    Format("<%d> Ошибка добавления точки \"%s\" в группу \"%s\". Точка отсутствует в адресном "
                           "пространстве сервера."_cp,
                           instance_, FromUtf16(definition.szItemID), name_));
                continue;
            }
            PointNature nature;
            errors[index] = ReadNature(target.plant, target.point, nature);
            if (Failed(errors[index])) continue;
            std::uint16_t requested = definition.vtRequestedDataType;
            if (requested != VT_EMPTY && !IsAcceptedItemType(requested)) {
                errors[index] = OPC_E_BADTYPE;
                Log(Format("<%d> Ошибка добавления точки \"%s\" в группу \"%s\". Недопустимый тип данных (%d)."_cp,
                           instance_, FromUtf16(definition.szItemID), name_, requested));
                continue;
            }
            if (requested == VT_EMPTY) requested = nature.canonicalType;
            auto item = std::make_unique<GroupItem>(GroupItem{
                .plant = target.plant,
                .point = target.point,
                .hClient = definition.hClient,
                .euType = nature.euType,
                .requestedType = requested,
                .canonicalType = nature.canonicalType,
                .active = definition.bActive ? -1 : 0,
                .euInfo = nature.euInfo,
                .accessPath = {},
                .itemId = definition.szItemID,
            });
            // The lowest free slot: every one below the hint is taken.
            const auto freeSlot = std::find_if(slots_.begin() + static_cast<std::ptrdiff_t>(firstFree_), slots_.end(),
                                               [](const auto& slot) { return slot == nullptr; });
            const auto slot = freeSlot == slots_.end() ? slots_.insert(slots_.end(), nullptr) : freeSlot;
            tickItems_.resize(slots_.size());  // before the slot holds the item, which a tick then finds a record of
            firstFree_ = static_cast<std::size_t>(slot - slots_.begin()) + 1;
            item->serial = ++lastSerial_;
            item->hServer = static_cast<std::uint32_t>(slot - slots_.begin() + 1);
            results[index] = {.hServer = item->hServer,
                              .vtCanonicalDataType = nature.canonicalType,
                              .dwAccessRights = item->accessRights,
                              .pBlob = {}};
            LogItemAdded(*item);
            *slot = std::move(item);
            const auto place = static_cast<std::size_t>(slot - slots_.begin());
            tickItems_[place] = {.hasSent = true, .sendNext = true, .sentReadable = true};
            CopyToTick(place);
            planStale_ = true;
        }
        const bool all = std::ranges::all_of(errors, [](HRESULT error) { return error == S_OK; });
        const HRESULT result = all ? S_OK : S_FALSE;
        if (Context().debugMode) {
            Log(Format("<%d> IOPCItemMgt.AddItems( [in]ItemsCount=%d )=0x%.8x (\"%s\")", instance_, pItemArray.size(),
                       result, name_));
        }
        ppAddResults = std::move(results);
        ppErrors = std::move(errors);
        return result;
    });
}

HRESULT Group::ValidateItems(const std::vector<OPCITEMDEF>& pItemArray, bool, Out<std::vector<OPCITEMRESULT>> ppResults,
                             Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemMgt.ValidateItems()", [&] {
        ppResults->clear();
        ppErrors->clear();
        if (pItemArray.empty()) return E_INVALIDARG;
        std::vector<OPCITEMRESULT> results(pItemArray.size());
        std::vector<HRESULT> errors(pItemArray.size(), S_OK);
        PlantLookup plants;
        for (std::size_t index = 0; index < pItemArray.size(); ++index) {
            ItemTarget target;
            errors[index] = ParseItemID(pItemArray[index].szItemID, pItemArray[index].szAccessPath, ItemKind::Point,
                                        target, plants);
            if (Failed(errors[index])) continue;
            PointReading reading;
            errors[index] = Context().ReadPoint(target.plant, target.point, reading);
            if (Failed(errors[index])) continue;
            const std::uint16_t requested = pItemArray[index].vtRequestedDataType;
            if (requested != VT_EMPTY && !IsAcceptedItemType(requested)) errors[index] = OPC_E_BADTYPE;
            results[index] = {.hServer = 0,
                              .vtCanonicalDataType = static_cast<std::uint16_t>(reading.varType),
                              .dwAccessRights = OPC_READABLE | OPC_WRITEABLE,
                              .pBlob = {}};
        }
        const bool all = std::ranges::all_of(errors, [](HRESULT error) { return error == S_OK; });
        ppResults = std::move(results);
        ppErrors = std::move(errors);
        return all ? S_OK : S_FALSE;
    });
    Trace("<%d> IOPCItemMgt.ValidateItems( [in]ItemsCount=%d )=0x%.8x (\"%s\")", pItemArray.size(), result);
    return result;
}

namespace {

template <class Apply>
HRESULT ForEachHandle(const std::vector<std::uint32_t>& handles, std::vector<HRESULT>& errors, Apply apply) {
    if (handles.empty()) return E_INVALIDARG;
    errors.assign(handles.size(), S_OK);
    for (std::size_t index = 0; index < handles.size(); ++index) errors[index] = apply(index, handles[index]);
    return std::ranges::all_of(errors, [](HRESULT error) { return error == S_OK; }) ? S_OK : S_FALSE;
}

}  // namespace

HRESULT Group::RemoveItems(const std::vector<std::uint32_t>& phServer, Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemMgt.RemoveItems()", [&] {
        return ForEachHandle(phServer, *ppErrors, [&](std::size_t, std::uint32_t handle) {
            if (!FindItem(handle)) return OPC_E_INVALIDHANDLE;
            DeleteItem(handle);
            return S_OK;
        });
    });
    if (result == E_FAIL) ppErrors->clear();
    Trace("<%d> IOPCItemMgt.RemoveItems( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

HRESULT Group::SetActiveState(const std::vector<std::uint32_t>& phServer, bool bActive,
                              Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemMgt.SetActiveState()", [&] {
        return ForEachHandle(phServer, *ppErrors, [&](std::size_t, std::uint32_t handle) {
            GroupItem* item = FindItem(handle);
            if (!item) return OPC_E_INVALIDHANDLE;
            item->active = bActive ? -1 : 0;
            planStale_ = true;
            Log(Format("<%d> В группе \"%s\" для точки \"%s\" (номер %d) установлено состояние: Active=%d"_cp,
                       instance_, name_, FromUtf16(item->itemId), item->point, item->active));
            return S_OK;
        });
    });
    if (result == E_FAIL) ppErrors->clear();
    Trace("<%d> IOPCItemMgt.SetActiveState( [in]Active=%d, [in]ItemsCount=%d )=0x%.8x (\"%s\")", bActive ? 1 : 0,
          phServer.size(), result);
    return result;
}

HRESULT Group::SetClientHandles(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& phClient,
                                Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemMgt.SetClientHandles()", [&] {
        if (phClient.size() != phServer.size()) return E_INVALIDARG;
        return ForEachHandle(phServer, *ppErrors, [&](std::size_t index, std::uint32_t handle) {
            GroupItem* item = FindItem(handle);
            if (!item) return OPC_E_INVALIDHANDLE;
            item->hClient = phClient[index];
            CopyToTick(handle - 1);
            return S_OK;
        });
    });
    if (result == E_FAIL) ppErrors->clear();
    Trace("<%d> IOPCItemMgt.SetClientHandles( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

HRESULT Group::SetDatatypes(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint16_t>& pTypes,
                            Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemMgt.SetDatatypes()", [&] {
        if (pTypes.size() != phServer.size()) return E_INVALIDARG;
        return ForEachHandle(phServer, *ppErrors, [&](std::size_t index, std::uint32_t handle) {
            GroupItem* item = FindItem(handle);
            if (!item) return OPC_E_INVALIDHANDLE;
            if (pTypes[index] == VT_EMPTY) {
                item->requestedType = item->canonicalType;
            } else if (!IsAcceptedItemType(pTypes[index])) {
                return OPC_E_BADTYPE;
            } else {
                item->requestedType = pTypes[index];
            }
            CopyToTick(handle - 1);
            return S_OK;
        });
    });
    if (result == E_FAIL) ppErrors->clear();
    Trace("<%d> IOPCItemMgt.SetDatatypes( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

HRESULT Group::CreateEnumerator(const std::string& riid, Out<UnknownPtr> ppUnk) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemMgt.CreateEnumerator()", [&] {
        *ppUnk = {};
        if (!EqualsNoCaseAscii(riid, IEnumOPCItemAttributes::kIid)) return E_INVALIDARG;
        std::vector<OPCITEMATTRIBUTES> items;
        for (const auto& item : slots_) {
            if (!item) continue;
            const bool listed = item->euType == 1 || item->euType == 2;
            items.push_back({.szAccessPath = item->accessPath,
                             .szItemID = item->itemId,
                             .bActive = item->active != 0,
                             .hClient = item->hClient,
                             .hServer = item->hServer,
                             .dwAccessRights = item->accessRights,
                             .pBlob = {},
                             .vtRequestedDataType = item->requestedType,
                             .vtCanonicalDataType = item->canonicalType,
                             .dwEUType = listed ? item->euType : 0,
                             .vEUInfo = listed ? item->euInfo : Variant{}});
        }
        const bool empty = items.empty();
        *ppUnk = Reference<IEnumOPCItemAttributes>(MakeItemsEnumerator(std::move(items), instance_));
        return empty ? S_FALSE : S_OK;
    });
    Trace("<%d> IOPCItemMgt.CreateEnumerator( [out]ItemsCount=%d )=0x%.8x (\"%s\")", slots_.size(), result);
    return result;
}

// --- deadbands ---

HRESULT Group::SetItemDeadband(const std::vector<std::uint32_t>& phServer, const std::vector<float>& pPercentDeadband,
                               Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemDeadbandMgt.SetItemDeadband()", [&] {
        if (pPercentDeadband.size() != phServer.size()) return E_INVALIDARG;
        return ForEachHandle(phServer, *ppErrors, [&](std::size_t index, std::uint32_t handle) {
            GroupItem* item = FindItem(handle);
            if (!item) return OPC_E_INVALIDHANDLE;
            if (!(pPercentDeadband[index] >= 0 && pPercentDeadband[index] <= 100)) return E_INVALIDARG;
            if (item->euType != kEuAnalog) return OPC_E_DEADBANDNOTSUPPORTED;
            item->deadband = pPercentDeadband[index];
            CopyToTick(handle - 1);
            return S_OK;
        });
    });
    Trace("<%d> IOPCItemDeadbandMgt.SetItemDeadband( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

HRESULT Group::GetItemDeadband(const std::vector<std::uint32_t>& phServer, Out<std::vector<float>> ppPercentDeadband,
                               Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemDeadbandMgt.GetItemDeadband()", [&] {
        ppPercentDeadband->assign(phServer.size(), 0);
        return ForEachHandle(phServer, *ppErrors, [&](std::size_t index, std::uint32_t handle) {
            GroupItem* item = FindItem(handle);
            if (!item) return OPC_E_INVALIDHANDLE;
            if (item->euType != kEuAnalog) return OPC_E_DEADBANDNOTSUPPORTED;
            if (item->deadband < 0) return OPC_E_DEADBANDNOTSET;
            (*ppPercentDeadband)[index] = item->deadband;
            return S_OK;
        });
    });
    Trace("<%d> IOPCItemDeadbandMgt.GetItemDeadband( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

HRESULT Group::ClearItemDeadband(const std::vector<std::uint32_t>& phServer, Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemDeadbandMgt.ClearItemDeadband()", [&] {
        return ForEachHandle(phServer, *ppErrors, [&](std::size_t, std::uint32_t handle) {
            GroupItem* item = FindItem(handle);
            if (!item) return OPC_E_INVALIDHANDLE;
            if (item->euType != kEuAnalog) return OPC_E_DEADBANDNOTSUPPORTED;
            if (item->deadband < 0) return OPC_E_DEADBANDNOTSET;
            item->deadband = -1;
            CopyToTick(handle - 1);
            return S_OK;
        });
    });
    Trace("<%d> IOPCItemDeadbandMgt.ClearItemDeadband( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

// --- synchronous reads and writes ---

HRESULT Group::ReadItemsIO(const std::vector<std::uint32_t>& handles, std::vector<Variant>& values,
                           std::vector<std::uint16_t>& qualities, std::vector<FILETIME>& times,
                           std::vector<HRESULT>& errors, bool cacheRules, bool inactiveOutOfService) {
    Context().CatchUpConfiguration();
    const std::size_t count = handles.size();
    values.assign(count, {});
    qualities.assign(count, 0);
    times.assign(count, 0);
    errors.assign(count, S_OK);
    for (std::size_t index = 0; index < count; ++index) {
        GroupItem* item = FindItem(handles[index]);
        if (!item) {
            errors[index] = OPC_E_INVALIDHANDLE;
            continue;
        }
        if ((item->accessRights & OPC_READABLE) == 0) {
            errors[index] = OPC_E_BADRIGHTS;
            continue;
        }
        if (item->plant < 0 || item->point < 0) {
            errors[index] = OPC_E_UNKNOWNITEMID;
            continue;
        }
        PointReading reading;
        errors[index] = Context().ReadPoint(item->plant, item->point, reading);
        if (Failed(errors[index])) continue;
        errors[index] = DoubleToVariant(reading.value, item->requestedType, values[index]);
        if (Failed(errors[index]) && errors[index] != DISP_E_OVERFLOW) values[index] = {};
        const bool failedRead = !cacheRules && Failed(errors[index]) && errors[index] != DISP_E_OVERFLOW;
        if (failedRead) continue;
        qualities[index] = static_cast<std::uint16_t>(reading.quality);
        if (inactiveOutOfService && (!active_ || item->active == 0)) qualities[index] = kQualityOutOfService;
        times[index] = DateToFileTime(reading.time);
    }
    return std::ranges::all_of(errors, [](HRESULT error) { return error == S_OK; }) ? S_OK : S_FALSE;
}

HRESULT Group::Read(std::int32_t dwSource, const std::vector<std::uint32_t>& phServer,
                    Out<std::vector<OPCITEMSTATE>> ppItemValues, Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    return CatchUnexpected("IOPCSyncIO.Read()", [&] {
        ppItemValues->clear();
        ppErrors->clear();
        const auto source = static_cast<OPCDATASOURCE>(dwSource);
        if ((source != OPCDATASOURCE::OPC_DS_CACHE && source != OPCDATASOURCE::OPC_DS_DEVICE) || phServer.empty()) {
            return E_INVALIDARG;
        }
        std::vector<Variant> values;
        std::vector<std::uint16_t> qualities;
        std::vector<FILETIME> times;
        const HRESULT result =
            ReadItemsIO(phServer, values, qualities, times, *ppErrors, true, source == OPCDATASOURCE::OPC_DS_CACHE);
        for (std::size_t index = 0; index < phServer.size(); ++index) {
            const GroupItem* item = FindItem(phServer[index]);
            ppItemValues->push_back({.hClient = item ? item->hClient : 0,
                                     .ftTimeStamp = times[index],
                                     .wQuality = qualities[index],
                                     .vDataValue = std::move(values[index])});
        }
        if (Context().debugMode) {
            Log(Format("<%d> IOPCSyncIO.Read( [in]ItemsCount=%d )=0x%.8x (\"%s\")", instance_, phServer.size(), result,
                       name_));
        }
        return result;
    });
}

template <class ValueOf>
HRESULT Group::WriteItems(const std::vector<std::uint32_t>& handles, std::size_t count, ValueOf valueOf,
                          std::vector<HRESULT>& errors) {
    if (handles.empty() || count != handles.size()) return E_INVALIDARG;
    Context().CatchUpConfiguration();
    errors.assign(handles.size(), S_OK);
    PlantLookup plants;
    const WriteDeadline deadline = CallWriteDeadline();
    for (std::size_t index = 0; index < handles.size(); ++index) {
        GroupItem* item = FindItem(handles[index]);
        const Variant* value = valueOf(index);
        if (value == nullptr) {
            // A quality or a time to write, which we cannot; the items before it stay written.
            errors.clear();
            return OPC_E_NOTSUPPORTED;
        }
        if (!item) {
            errors[index] = OPC_E_INVALIDHANDLE;
        } else if ((item->accessRights & OPC_WRITEABLE) == 0) {
            errors[index] = OPC_E_BADRIGHTS;
        } else if (item->plant < 0 || item->point < 0) {
            errors[index] = OPC_E_UNKNOWNITEMID;
        } else {
            errors[index] = WritePointValue(instance_, item->plant, item->point, *value, plants, deadline);
        }
    }
    return std::ranges::all_of(errors, [](HRESULT error) { return error == S_OK; }) ? S_OK : S_FALSE;
}

HRESULT Group::Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                     Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    return CatchUnexpected("IOPCSyncIO.Write()", [&] {
        const HRESULT result = WriteItems(
            phServer, pItemValues.size(), [&](std::size_t index) { return &pItemValues[index]; }, *ppErrors);
        if (Context().debugMode) {
            Log(Format("<%d> IOPCSyncIO.Write( [in]ItemsCount=%d )=0x%.8x (\"%s\")", instance_, phServer.size(), result,
                       name_));
        }
        return result;
    });
}

HRESULT Group::ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>&,
                          Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                          Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCSyncIO2.ReadMaxAge()", [&] {
        if (phServer.empty()) return E_INVALIDARG;
        return ReadItemsIO(phServer, *ppvValues, *ppwQualities, *ppftTimeStamps, *ppErrors, false, false);
    });
    Trace("<%d> IOPCSyncIO2.ReadMaxAge( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

HRESULT Group::WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                        Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCSyncIO2.WriteVQT()", [&] {
        return WriteItems(
            phServer, pItemVQT.size(),
            [&](std::size_t index) -> const Variant* {
                const OPCITEMVQT& record = pItemVQT[index];
                return record.bQualitySpecified || record.bTimeStampSpecified ? nullptr : &record.vDataValue;
            },
            *ppErrors);
    });
    Trace("<%d> IOPCSyncIO2.WriteVQT( [in]ItemsCount=%d )=0x%.8x (\"%s\")", phServer.size(), result);
    return result;
}

// --- asynchronous transactions ---

std::size_t Group::PendingOfKind(TransKind kind) const {
    return static_cast<std::size_t>(
        std::ranges::count_if(transactions_, [&](const Transaction& queued) { return queued.kind == kind; }));
}

HRESULT Group::QueueAsyncItems(TransKind kind, const std::vector<std::uint32_t>& handles,
                               const std::vector<Variant>* values, const std::vector<OPCITEMVQT>* records,
                               std::uint32_t transactionId, std::uint32_t& cancelId, std::vector<HRESULT>& errors) {
    const HRESULT result = CatchUnexpected("TOPCGroup.QueueAsyncItems()", [&] {
        Context().CatchUpConfiguration();
        errors.clear();
        if (handles.empty()) return E_INVALIDARG;
        if (values != nullptr && values->size() != handles.size()) return E_INVALIDARG;
        if (records != nullptr && records->size() != handles.size()) return E_INVALIDARG;
        if (!Sink()) return CONNECT_E_NOCONNECTION;
        if (PendingOfKind(kind) >= Context().maxTransCount) return CONNECT_E_ADVISELIMIT;
        cancelId = ++cancelCounter_;
        Transaction transaction{.kind = kind,
                                .transactionId = transactionId,
                                .cancelId = cancelId,
                                .entries = {},
                                .deadline = CallWriteDeadline()};
        std::vector<HRESULT> itemErrors(handles.size(), S_OK);
        for (std::size_t index = 0; index < handles.size(); ++index) {
            const GroupItem* item = FindItem(handles[index]);
            const Variant* value = values ? &(*values)[index] : records ? &(*records)[index].vDataValue : nullptr;
            const std::uint32_t right = kind == TransKind::Write ? OPC_WRITEABLE : OPC_READABLE;
            if (!item) {
                itemErrors[index] = OPC_E_INVALIDHANDLE;
            } else if (records != nullptr &&
                       ((*records)[index].bQualitySpecified || (*records)[index].bTimeStampSpecified)) {
                return OPC_E_NOTSUPPORTED;
            } else if ((item->accessRights & right) == 0) {
                itemErrors[index] = OPC_E_BADRIGHTS;
            } else if (value != nullptr && !IsWritableValueType(VarTypeOf(*value))) {
                itemErrors[index] = OPC_E_BADTYPE;
            } else if (item->plant < 0 || item->point < 0) {
                itemErrors[index] = OPC_E_UNKNOWNITEMID;
            } else {
                TransEntry entry{.hServer = item->hServer,
                                 .hClient = item->hClient,
                                 .plant = item->plant,
                                 .point = item->point,
                                 .requestedType = item->requestedType,
                                 .value = 0,
                                 .serial = item->serial};
                if (value != nullptr) {
                    Variant real;
                    itemErrors[index] = VariantChangeType(*value, VT_R8, real);
                    if (Failed(itemErrors[index])) continue;
                    entry.value = real.AsDouble();
                }
                transaction.entries.push_back(entry);
            }
        }
        if (!transaction.entries.empty()) transactions_.push_back(std::move(transaction));
        errors = std::move(itemErrors);
        return std::ranges::all_of(errors, [](HRESULT error) { return error == S_OK; }) ? S_OK : S_FALSE;
    });
    if (result == E_FAIL) errors.clear();
    return result;
}

HRESULT Group::Read(const std::vector<std::uint32_t>& phServer, std::uint32_t dwTransactionID,
                    Out<std::uint32_t> pdwCancelID, Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result =
        QueueAsyncItems(TransKind::Read, phServer, nullptr, nullptr, dwTransactionID, *pdwCancelID, *ppErrors);
    if (Context().debugMode) {
        Log(Format("<%d> IOPCASyncIO2.Read( [in]ItemsCount=%d, [in]TransId=%d, [out]CancelId=%d )=0x%.8x (\"%s\")",
                   instance_, phServer.size(), dwTransactionID, *pdwCancelID, result, name_));
    }
    return result;
}

HRESULT Group::Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                     std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                     Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result =
        QueueAsyncItems(TransKind::Write, phServer, &pItemValues, nullptr, dwTransactionID, *pdwCancelID, *ppErrors);
    if (Context().debugMode) {
        Log(Format("<%d> IOPCASyncIO2.Write( [in]ItemsCount=%d, [in]TransId=%d, [out]CancelId=%d )=0x%.8x (\"%s\")",
                   instance_, phServer.size(), dwTransactionID, *pdwCancelID, result, name_));
    }
    return result;
}

HRESULT Group::Refresh2(std::int32_t dwSource, std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCAsyncIO2.Refresh2()", [&] {
        Context().CatchUpConfiguration();
        const auto source = static_cast<OPCDATASOURCE>(dwSource);
        if (source != OPCDATASOURCE::OPC_DS_CACHE && source != OPCDATASOURCE::OPC_DS_DEVICE) return E_INVALIDARG;
        if (!Sink()) return CONNECT_E_NOCONNECTION;
        if (PendingOfKind(TransKind::Refresh) >= Context().maxTransCount) return CONNECT_E_ADVISELIMIT;
        if (!active_) return E_FAIL;
        pdwCancelID = ++cancelCounter_;
        Transaction transaction{
            .kind = TransKind::Refresh, .transactionId = dwTransactionID, .cancelId = *pdwCancelID, .entries = {}};
        for (const auto& item : slots_) {
            if (!item || item->active == 0 || item->plant < 0 || item->point < 0) continue;
            transaction.entries.push_back({.hServer = item->hServer,
                                           .hClient = item->hClient,
                                           .plant = item->plant,
                                           .point = item->point,
                                           .requestedType = item->requestedType,
                                           .value = 0,
                                           .serial = item->serial});
        }
        if (transaction.entries.empty()) return E_FAIL;
        transactions_.push_back(std::move(transaction));
        return S_OK;
    });
    Trace("<%d> IOPCASyncIO2.Refresh2( [in]TransId=%d, [out]CancelId=%d )=0x%.8x (\"%s\")", dwTransactionID,
          *pdwCancelID, result);
    return result;
}

HRESULT Group::Cancel2(std::uint32_t dwCancelID) {
    const auto apartment = Apartment::Enter();
    const auto found = std::ranges::find(transactions_, dwCancelID, &Transaction::cancelId);
    const HRESULT result = found == transactions_.end() ? E_FAIL : S_OK;
    if (found != transactions_.end()) found->cancelled = true;
    Trace("<%d> IOPCASyncIO2.Cancel2( [in]CancelId=%d )=0x%.8x (\"%s\")", dwCancelID, result);
    return result;
}

HRESULT Group::SetEnable(bool bEnable) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = Sink() ? S_OK : CONNECT_E_NOCONNECTION;
    if (result == S_OK) enabled_ = bEnable;
    Trace("<%d> IOPCASyncIO2.SetEnable( [in]Enable=%d )=0x%.8x (\"%s\")", bEnable ? 1 : 0, result);
    return result;
}

HRESULT Group::GetEnable(Out<bool> pbEnable) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = Sink() ? S_OK : CONNECT_E_NOCONNECTION;
    if (result == S_OK) pbEnable = enabled_;
    Trace("<%d> IOPCASyncIO2.GetEnable( [out]Enable=%d )=0x%.8x (\"%s\")", result == S_OK && enabled_ ? -1 : 0, result);
    return result;
}

HRESULT Group::ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>&,
                          std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                          Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result =
        QueueAsyncItems(TransKind::Read, phServer, nullptr, nullptr, dwTransactionID, *pdwCancelID, *ppErrors);
    Trace("<%d> IOPCASyncIO3.ReadMaxAge( [in]ItemsCount=%d, [in]TransId=%d, [out]CancelId=%d )=0x%.8x (\"%s\")",
          phServer.size(), dwTransactionID, *pdwCancelID, result);
    return result;
}

HRESULT Group::WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                        std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                        Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result =
        QueueAsyncItems(TransKind::Write, phServer, nullptr, &pItemVQT, dwTransactionID, *pdwCancelID, *ppErrors);
    Trace("<%d> IOPCASyncIO3.WriteVQT( [in]ItemsCount=%d, [in]TransId=%d, [out]CancelId=%d )=0x%.8x (\"%s\")",
          phServer.size(), dwTransactionID, *pdwCancelID, result);
    return result;
}

HRESULT Group::RefreshMaxAge(std::uint32_t dwMaxAge, std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID) {
    const auto apartment = Apartment::Enter();
    const HRESULT result =
        Refresh2(static_cast<std::int32_t>(OPCDATASOURCE::OPC_DS_CACHE), dwTransactionID, pdwCancelID);
    Trace("<%d> IOPCASyncIO3.RefreshMaxAge( [in]MaxAge=%d, [in]TransId=%d, [out]CancelId=%d )=0x%.8x (\"%s\")",
          dwMaxAge, dwTransactionID, *pdwCancelID, result);
    return result;
}

void Group::AsyncTick() {
    if (!transactions_.empty()) Context().CatchUpConfiguration();
    // Those queued before the tick, oldest first, so that of two writes to a point the later stays.
    std::vector<Transaction> due = std::exchange(transactions_, {});
    for (Transaction& transaction : due) {
        if (transaction.kind == TransKind::Write) {
            PostWrite(std::move(transaction));
        } else {
            CompleteRead(transaction);
        }
    }
}

void Group::CompleteRead(Transaction& transaction) {
    const auto sink = Sink();
    if (!sink || transaction.entries.empty()) return;
    const std::size_t count = transaction.entries.size();
    std::vector<std::uint32_t> handles(count);
    std::vector<Variant> values(count);
    std::vector<std::uint16_t> qualities(count, 0);
    std::vector<FILETIME> times(count, 0);
    std::vector<HRESULT> errors(count, S_OK);
    bool masterError = false;
    bool masterQuality = false;
    for (std::size_t index = 0; index < count; ++index) {
        const TransEntry& entry = transaction.entries[index];
        handles[index] = entry.hClient;
        PointReading reading;
        errors[index] = Context().ReadPoint(entry.plant, entry.point, reading);
        if (Failed(errors[index])) {
            masterError = true;
            continue;
        }
        const HRESULT converted = DoubleToVariant(reading.value, entry.requestedType, values[index]);
        if (converted == DISP_E_OVERFLOW) {
            masterError = true;
        } else if (Failed(converted)) {
            errors[index] = converted;
            masterError = true;
            continue;
        }
        qualities[index] = static_cast<std::uint16_t>(reading.quality);
        times[index] = DateToFileTime(reading.time);
        if (!IsGoodQuality(reading.quality)) masterQuality = true;
        // A refresh that the client cancelled never reaches it, so it must not count as sent; nor for an item that
        // took the slot of one removed since.
        if (transaction.kind == TransKind::Refresh && !transaction.cancelled) {
            const GroupItem* const item = FindItem(entry.hServer);
            if (item && item->serial == entry.serial && tickItems_[entry.hServer - 1].hasSent) {
                TickItem& sent = tickItems_[entry.hServer - 1];
                Variant back;
                sent.sendNext = false;
                sent.sentValue =
                    Succeeded(VariantChangeType(values[index], VT_R8, back)) ? back.AsDouble() : reading.value;
                sent.sentStatus = reading.status;
                sent.sentTime = reading.time;
            }
        }
    }
    if (transaction.cancelled) return;
    const HRESULT quality = masterQuality ? S_FALSE : S_OK;
    const HRESULT error = masterError ? S_FALSE : S_OK;
    if (transaction.kind == TransKind::Refresh) {
        sink->OnDataChange(transaction.transactionId, hClient_, quality, error, handles, values, qualities, times,
                           errors);
    } else {
        sink->OnReadComplete(transaction.transactionId, hClient_, quality, error, handles, values, qualities, times,
                             errors);
    }
    if (Context().debugMode) {
        Log(Format(transaction.kind == TransKind::Refresh
                       ? "<%d> AsyncTimer - data refresh callback on %d items (\"%s\")"
                       : "<%d> AsyncTimer - data read callback on %d items (\"%s\")",
                   instance_, count, name_));
    }
}

// Writes are made on a thread of their own, one after another in the order of the ticks that took them: one may wait
// seconds for its command's outcome, for another node's point, and the ticks of every group go on meanwhile.
void Group::PostWrite(Transaction transaction) {
    if (!Sink() || transaction.entries.empty()) return;
    AsyncWrites().Post([group = weak_from_this(), instance = instance_, transaction = std::move(transaction)] {
        std::vector<HRESULT> errors;
        (void)CatchUnexpected("TOPCGroup.AsyncWrite()", [&] {
            // A cancelled write, or one of a group removed since, is still made: only its completion is dropped.
            PlantLookup plants;
            for (const TransEntry& entry : transaction.entries) {
                errors.push_back(WritePointValue(instance, entry.plant, entry.point, Variant{entry.value}, plants,
                                                 transaction.deadline));
            }
            if (const auto self = group.lock()) self->CompleteWrite(transaction, errors);
            return S_OK;
        });
    });
}

void FinishAsyncWrites() {
    AsyncWrites().Finish();
}

void Group::CompleteWrite(const Transaction& transaction, const std::vector<HRESULT>& errors) {
    const auto sink = Sink();
    // Completes none once the group is removed.
    if (!sink || transaction.cancelled || !asyncTimer_.IsRunning()) return;
    std::vector<std::uint32_t> handles;
    for (const TransEntry& entry : transaction.entries) handles.push_back(entry.hClient);
    const bool masterError = std::ranges::any_of(errors, [](HRESULT error) { return Failed(error); });
    sink->OnWriteComplete(transaction.transactionId, hClient_, masterError ? S_FALSE : S_OK, handles, errors);
    if (Context().debugMode) {
        Log(Format("<%d> AsyncTimer - data write callback on %d items (\"%s\")", instance_, handles.size(), name_));
    }
}

// --- subscription ---

void Group::MakeReadPlan() {
    tickSlots_.clear();
    plantReads_.clear();
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        const GroupItem* const item = slots_[slot].get();
        if (!item || item->active == 0) continue;
        const auto place = static_cast<std::uint32_t>(tickSlots_.size());
        tickSlots_.push_back(static_cast<std::uint32_t>(slot));
        if (item->plant < 0 || item->point < 0) continue;
        auto read = std::ranges::find(plantReads_, item->plant, &PlantRead::plant);
        if (read == plantReads_.end()) read = plantReads_.insert(plantReads_.end(), PlantRead{.plant = item->plant});
        read->points.push_back(item->point);
        read->places.push_back(place);
    }
    planStale_ = false;
}

void Group::UpdateTick() {
    const auto sink = Sink();
    if (!sink || !enabled_ || !active_) return;
    try {
        Context().CatchUpConfiguration();
        if (planStale_) MakeReadPlan();
        const std::span<const std::uint32_t> active{tickSlots_};
        if (active.empty()) return;

        // One read of the POINTS queue for each plant, into the places of its items: straight there when one plant
        // has them all.
        TickBuffers& tick = tick_;
        const std::size_t total = active.size();
        tick.values.resize(total);
        tick.qualities.resize(total);
        tick.statuses.resize(total);
        tick.times.resize(total);
        tick.results.assign(total, E_FAIL);
        const DataLibrary& library = Context().Library();
        for (const PlantRead& read : plantReads_) {
            if (!library.Loaded()) break;
            const auto count = static_cast<std::int32_t>(read.points.size());
            if (read.places.size() == total) {
                library.getPointsData(read.plant, count, read.points.data(), tick.values.data(), tick.qualities.data(),
                                      tick.statuses.data(), tick.times.data(), tick.results.data());
                continue;
            }
            tick.plantValues.resize(read.points.size());
            tick.plantQualities.resize(read.points.size());
            tick.plantStatuses.resize(read.points.size());
            tick.plantTimes.resize(read.points.size());
            tick.plantResults.assign(read.points.size(), E_FAIL);
            library.getPointsData(read.plant, count, read.points.data(), tick.plantValues.data(),
                                  tick.plantQualities.data(), tick.plantStatuses.data(), tick.plantTimes.data(),
                                  tick.plantResults.data());
            for (std::size_t k = 0; k < read.points.size(); ++k) {
                const std::uint32_t place = read.places[k];
                tick.values[place] = tick.plantValues[k];
                tick.qualities[place] = tick.plantQualities[k];
                tick.statuses[place] = tick.plantStatuses[k];
                tick.times[place] = tick.plantTimes[k];
                tick.results[place] = tick.plantResults[k];
            }
        }

        std::vector<std::uint32_t>& handles = tick.sendHandles;
        std::vector<Variant>& values = tick.sendValues;
        std::vector<std::uint16_t>& qualities = tick.sendQualities;
        std::vector<FILETIME>& times = tick.sendTimes;
        std::vector<HRESULT>& errors = tick.sendErrors;
        auto& dropped = tick.dropped;
        handles.clear();
        values.clear();
        qualities.clear();
        times.clear();
        errors.clear();
        dropped.clear();
        bool masterError = false;
        bool masterQuality = false;
        const auto addEntry = [&](const TickItem& item, HRESULT error, Variant value, std::uint16_t quality,
                                  FILETIME time) {
            handles.push_back(item.hClient);
            errors.push_back(error);
            values.push_back(std::move(value));
            qualities.push_back(quality);
            times.push_back(time);
            if (error != S_OK) masterError = true;
        };
        // The arrays are as long as the items: walked without a check of each index.
        const double* const readValues = tick.values.data();
        const std::int32_t* const readQualities = tick.qualities.data();
        const std::uint32_t* const readStatuses = tick.statuses.data();
        const double* const readTimes = tick.times.data();
        const HRESULT* const readResults = tick.results.data();
        // The items' tick records, walked in slot order: one block of memory, not the items apart on the heap.
        const std::uint32_t* const slots = active.data();
        TickItem* const records = tickItems_.data();
        for (std::size_t index = 0; index < active.size(); ++index) {
            const std::uint32_t slot = slots[index];
            TickItem& item = records[slot];
            if (!item.readable) {
                if (!item.hasSent || item.sentReadable) addEntry(item, OPC_E_BADRIGHTS, {}, 0, 0);
                if (item.hasSent) item.sentReadable = false;
                continue;
            }
            if (!item.resolved) {
                addEntry(item, OPC_E_UNKNOWNITEMID, {}, 0, 0);
                dropped.emplace_back(slot + 1, slots_[slot]->serial);
                continue;
            }
            // A failure that the client is told of is followed by the item's next value, whatever it is.
            if (Failed(readResults[index])) {
                addEntry(item, readResults[index], {}, 0, 0);
                if (item.hasSent) item.sendNext = true;
                continue;
            }
            const PointReading reading{.value = readValues[index],
                                       .quality = readQualities[index],
                                       .status = readStatuses[index],
                                       .varType = 0,
                                       .time = readTimes[index]};
            if (!item.hasSent) {
                item.sentValue = 0;
                item.sentTime = 0;
                item.sentStatus = 0;
                item.sentReadable = true;
                item.hasSent = true;
                item.sendNext = true;
            }
            const bool changed = fischanged(item.sentValue, reading.value, 0.0);
            const bool due = item.sendNext || reading.status != item.sentStatus;
            if (!due && !changed) continue;
            if (!due && item.analog && !fischanged(item.sentValue, reading.value, item.tolerance)) continue;
            Variant value;
            HRESULT error = S_OK;
            if (!IsAcceptedItemType(item.requestedType)) {
                error = OPC_E_BADTYPE;
                Log(Format("<%d> Ошибка отправки данных по подписке. %s (\"%s\")"_cp, instance_,
                           Format("Запрашиваемый тип данных (%d) недопустим для канонического типа данных (%d)"_cp,
                                  item.requestedType, slots_[slot]->canonicalType),
                           name_));
            } else {
                error = DoubleToVariant(reading.value, item.requestedType, value);
                if (Failed(error) && error != DISP_E_OVERFLOW) {
                    Log(Format("<%d> Ошибка отправки данных по подписке. %s (\"%s\")"_cp, instance_,
                               Format("VariantChangeType( CanonicalType=%d, RequestedType=%d )=0x%.8x",
                                      slots_[slot]->canonicalType, item.requestedType, error),
                               name_));
                }
            }
            if (error != S_OK) {
                item.sendNext = true;
                if (error != DISP_E_OVERFLOW) value = 0;
                addEntry(item, error, std::move(value), 0, DateToFileTime(reading.time));
                continue;
            }
            if (!IsGoodQuality(reading.quality)) masterQuality = true;
            item.sentValue = reading.value;
            item.sentStatus = reading.status;
            item.sentTime = reading.time;
            item.sentReadable = true;
            item.sendNext = false;
            addEntry(item, S_OK, std::move(value), static_cast<std::uint16_t>(reading.quality),
                     DateToFileTime(reading.time));
        }
        if (handles.empty()) return;
        sink->OnDataChange(0, hClient_, masterQuality ? S_FALSE : S_OK, masterError ? S_FALSE : S_OK, handles, values,
                           qualities, times, errors);
        // The client may have removed an item itself while it was told, and added another in its slot.
        for (const auto& [handle, serial] : dropped) {
            if (const GroupItem* const item = FindItem(handle); item && item->serial == serial) DeleteItem(handle);
        }
        if (Context().debugMode) {
            Log(Format("<%d> UpdateTimer - data of %d items sent (\"%s\")", instance_, handles.size(), name_));
        }
    } catch (const std::exception& error) {
        Context().LogException("TOPCGroup.UpdateTimerOnTimer()", error);
    }
}

void Group::KeepAliveTick() {
    const auto sink = Sink();
    if (!sink || !active_) return;
    sink->OnDataChange(0, hClient_, S_OK, S_OK, {}, {}, {}, {}, {});
}

// --- connection point ---

HRESULT Group::EnumConnectionPoints(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) {
    const auto apartment = Apartment::Enter();
    ppEnum = MakeConnectionPointsEnumerator({shared_from_this()});
    return S_OK;
}

HRESULT Group::FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) {
    if (!EqualsNoCaseAscii(riid, IOPCDataCallback::kIid)) {
        ppCP = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    ppCP = shared_from_this();
    return S_OK;
}

HRESULT Group::GetConnectionInterface(Out<std::string> pIID) {
    pIID = std::string{IOPCDataCallback::kIid};
    return S_OK;
}

HRESULT Group::GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>> ppCPC) {
    ppCPC = shared_from_this();
    return S_OK;
}

HRESULT Group::Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) {
    const auto apartment = Apartment::Enter();
    if (!pUnkSink.As<IOPCDataCallback>()) return CONNECT_E_CANNOTCONNECT;
    sink_ = pUnkSink;
    pdwCookie = ++cookieCounter_;
    return S_OK;
}

HRESULT Group::Unadvise(std::uint32_t) {
    const auto apartment = Apartment::Enter();
    sink_ = {};
    return S_OK;
}

HRESULT Group::EnumConnections(Out<std::vector<CONNECTDATA>> ppEnum) {
    const auto apartment = Apartment::Enter();
    ppEnum->clear();
    if (sink_) ppEnum->push_back({.pUnk = sink_, .dwCookie = cookieCounter_});
    return S_OK;
}

}  // namespace velmora
