#include "opc/server/server_object.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

#include "opc/common/error_text.h"
#include "opc/common/variant_change.h"
#include "opc/server/enumerators.h"
#include "opc/server/group.h"
#include "opc/server/item_ids.h"
#include "opc/server/server_context.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/remote/errors.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr auto kCollectionPeriod = 10s;
constexpr int kMaxDefaultGroupNumber = 1000;
constexpr std::uint32_t kBandwidthUnknown = 0xFFFFFFFF;
constexpr std::uint32_t kMaxBrowseElements = 65536;
constexpr char kVendorEnglish[] = "Velmora SCADA";
constexpr char kShutdownEnglish[] = "Velmora OPC Data Access server is being shut down.";

ServerContext& Context() {
    return ServerContext::Instance();
}

bool SameName(const std::string& a, const std::string& b) {
    return CompareText(a, b) == 0;
}

// The leading digits of each of the first three parts of a version text; 0 where there are none.
std::array<std::uint16_t, 3> VersionNumbers(std::string_view text) {
    std::array<std::uint16_t, 3> numbers{};
    for (std::uint16_t& number : numbers) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (end == text.data() + text.size()) break;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    }
    return numbers;
}

std::u16string Text(std::string_view cp1251) {
    return ToUtf16(cp1251);
}

// Minutes to add to the computer's local time to reach UTC, as a group without a time bias of its own takes it.
std::int32_t SystemTimeBias() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    constexpr long kSecondsPerMinute = 60;
    return static_cast<std::int32_t>(-local.tm_gmtoff / kSecondsPerMinute);
}

// A list of the library for browsing: an unexpected failure is written under the operation's name, and gives E_FAIL
// with nothing listed.
template <class Fetch>
HRESULT Listed(std::string_view operation, std::vector<NamedNumber>& list, Fetch fetch) {
    try {
        return fetch(list);
    } catch (const std::exception& error) {
        list.clear();
        Context().LogException(operation, error);
        return E_FAIL;
    }
}

HRESULT PlantsList(std::string_view operation, std::vector<NamedNumber>& plants) {
    return Listed(operation, plants, [](auto& list) { return Context().Plants(list); });
}

HRESULT PointsList(std::string_view operation, std::int32_t plant, std::vector<NamedNumber>& points) {
    return Listed(operation, points, [plant](auto& list) { return Context().Points(plant, list); });
}

// NaN lies in no range.
bool IsPercent(float value) {
    return value >= 0 && value <= 100;
}

}  // namespace

ServerObject::ServerObject() = default;

std::shared_ptr<ServerObject> ServerObject::Create() {
    const auto apartment = Apartment::Enter();
    std::shared_ptr<ServerObject> object{new ServerObject()};
    if (!Context().RegisterServerObject(object.get())) {
        Context().Log(Format("Отказано в подключении. Число клиентских подключений к серверу достигло предела (%d)."_cp,
                             kMaxClients));
        throw ERemoteError("Operation aborted", E_ABORT);
    }
    object->instance_ = Context().NextInstanceNumber();
    object->startTime_ = NowFileTime();
    object->collectionTimer_.Start(kCollectionPeriod, [raw = object.get()] { raw->CollectGroups(); });
    Context().Log(Format("<%d> Создан экземпляр сервера OPC"_cp, object->instance_));
    return object;
}

ServerObject::~ServerObject() {
    const auto apartment = Apartment::Enter();
    collectionTimer_.Stop();
    if (instance_ == 0) return;
    Shutdown();
    for (GroupEntry& entry : groups_) {
        if (!entry.group) continue;
        entry.group->StopTimers();
        // Clients that still hold the group are cut off from it.
        if (entry.group.use_count() > 1) Disconnect(*entry.group);
        entry.group.reset();
    }
    Context().Log(Format("<%d> Выгружен экземпляр сервера OPC"_cp, instance_));
    if (Context().Library().collectGarbage) Context().Library().collectGarbage();
    Context().UnregisterServerObject(this);
}

void ServerObject::Log(const std::string& text) const {
    Context().Log(text);
}

template <class... Args>
void ServerObject::Trace(std::string_view format, const Args&... args) const {
    if (Context().debugMode) Log(Format(format, instance_, args...));
}

void ServerObject::Shutdown() {
    if (const auto sink = shutdownSink_.As<IOPCShutdown>()) {
        sink->ShutdownRequest(IsRussianLocale(locale_) ? Text("Сервер OPC Data Access Велмора-САУ останавливается."_cp)
                                                       : Text(kShutdownEnglish));
    }
    shutdownSink_ = {};
}

bool ServerObject::NameTaken(const std::string& name) const {
    return std::ranges::any_of(groups_, [&](const GroupEntry& entry) { return SameName(entry.name, name); });
}

std::uint32_t ServerObject::Adopt(std::shared_ptr<Group> group) {
    groups_.push_back({.name = group->Name(), .group = group});
    return ++groupCounter_;
}

bool ServerObject::RenameGroup(const std::string& from, const std::string& to) {
    const auto found =
        std::ranges::find_if(groups_, [&](const GroupEntry& entry) { return SameName(entry.name, from); });
    if (found == groups_.end()) return false;
    found->name = to;
    return true;
}

void ServerObject::ResolveItems() {
    if (Context().debugMode) {
        Log(Format("<%d> TDA3.OnConfigMessage_Handler( Message.WParam=%d, Message.LParam=%d )", instance_, 0, 0));
    }
    for (const GroupEntry& entry : groups_) {
        if (entry.group) entry.group->ResolveItems();
    }
}

void ServerObject::CollectGroups() {
    std::erase_if(groups_, [](const GroupEntry& entry) { return entry.name.empty(); });
    if (Context().Library().collectGarbage) Context().Library().collectGarbage();
}

HRESULT ServerObject::QueryInterface(const std::string& riid, Out<UnknownPtr> object) {
    return QueryOwnInterface(shared_from_this(), riid, *object);
}

// --- IOPCServer ---

HRESULT ServerObject::AddGroup(const std::u16string& szName, bool bActive, std::uint32_t dwRequestedUpdateRate,
                               std::uint32_t hClientGroup, const std::optional<std::int32_t>& pTimeBias,
                               const std::optional<float>& pPercentDeadband, std::uint32_t dwLCID,
                               Out<std::uint32_t> phServerGroup, Out<std::uint32_t> pRevisedUpdateRate,
                               const std::string& riid, Out<UnknownPtr> ppUnk) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCServer.AddGroup()", [&] {
        *ppUnk = {};
        phServerGroup = 0;
        pRevisedUpdateRate = 0;
        const float deadband = pPercentDeadband.value_or(0.0F);
        std::string name = FromUtf16(szName);
        HRESULT result = S_OK;
        if (!IsPercent(deadband)) {
            result = E_INVALIDARG;
        } else {
            if (name.empty()) {
                for (int number = 1; number <= kMaxDefaultGroupNumber; ++number) {
                    name = Format("Group%d", number);
                    if (!NameTaken(name)) break;
                }
            }
            if (NameTaken(name)) {
                result = OPC_E_DUPLICATENAME;
            } else {
                auto group = std::make_shared<Group>(weak_from_this(), instance_, name);
                result = QueryOwnInterface(group, riid, *ppUnk);
                if (Succeeded(result)) {
                    const std::uint32_t handle = Adopt(group);
                    phServerGroup = handle;
                    const std::uint32_t revised = Group::ReviseRate(dwRequestedUpdateRate);
                    pRevisedUpdateRate = revised;
                    if (revised != dwRequestedUpdateRate) result = OPC_S_UNSUPPORTEDRATE;
                    group->Configure(bActive, hClientGroup, handle, dwLCID != 0 ? dwLCID : locale_,
                                     pTimeBias ? *pTimeBias : SystemTimeBias(), deadband);
                    group->SetUpdateRate(revised);
                }
            }
        }
        if (Context().debugMode) {
            Log(
                Format("<%d> IOPCServer.AddGroup( [in]Name=\"%s\", [in]Active=%d, [in]ReqUpdRate=%u, [in]Deadband=%f, "
                       "[out]RevUpdRate=%u, [out]SrvHandle=%d )=0x%.8x",
                       instance_, name, bActive ? 1 : 0, dwRequestedUpdateRate, deadband, *pRevisedUpdateRate,
                       *phServerGroup, result));
        } else {
            Log(
                Format("<%d> Создана группа \"%s\": Active=%d, ReqUpdRate=%u, Deadband=%f, RevUpdRate=%u, SrvHandle=%d "
                       "(0x%.8x)"_cp,
                       instance_, name, bActive ? 1 : 0, dwRequestedUpdateRate, deadband, *pRevisedUpdateRate,
                       *phServerGroup, result));
        }
        return result;
    });
    if (result == E_FAIL) {
        *ppUnk = {};
        phServerGroup = 0;
    }
    return result;
}

HRESULT ServerObject::GetErrorString(HRESULT dwError, std::uint32_t dwLocale, Out<std::u16string> ppString) {
    const auto apartment = Apartment::Enter();
    if (dwLocale == kLocaleSystemDefault) dwLocale = ThreadLocale();
    ppString = Text(OpcErrorText(dwError, dwLocale));
    Trace("<%d> IOPCServer.GetErrorString( [in]HR=0x%.8x, [out]ErrStr=\"%s\" )=0x%.8x", dwError, FromUtf16(*ppString),
          S_OK);
    return S_OK;
}

HRESULT ServerObject::GetGroupByName(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCServer.GetGroupByName()", [&] {
        *ppUnk = {};
        const std::string name = FromUtf16(szName);
        if (name.empty()) return E_INVALIDARG;
        const auto found =
            std::ranges::find_if(groups_, [&](const GroupEntry& entry) { return SameName(entry.name, name); });
        if (found == groups_.end()) return E_INVALIDARG;
        return QueryOwnInterface(found->group, riid, *ppUnk);
    });
    Trace("<%d> IOPCServer.GetGroupByName( [in]Name=\"%s\" )=0x%.8x", FromUtf16(szName), result);
    return result;
}

HRESULT ServerObject::GetStatus(Out<OPCSERVERSTATUS> ppServerStatus) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCServer.GetStatus()", [&] {
        const std::array<std::uint16_t, 3> version = VersionNumbers(GetFileVersionString("", "FileVersion"));
        ppServerStatus = OPCSERVERSTATUS{
            .ftStartTime = startTime_,
            .ftCurrentTime = NowFileTime(),
            .ftLastUpdateTime = 0,
            .dwServerState = static_cast<std::int32_t>(OPCSERVERSTATE::OPC_STATUS_RUNNING),
            .dwGroupCount = static_cast<std::uint32_t>(groups_.size()),
            .dwBandWidth = kBandwidthUnknown,
            .wMajorVersion = version[0],
            .wMinorVersion = version[1],
            .wBuildNumber = version[2],
            .szVendorInfo = IsRussianLocale(locale_) ? Text("Велмора-САУ"_cp) : Text(kVendorEnglish),
        };
        return S_OK;
    });
    Trace("<%d> IOPCServer.GetStatus( [out]State=%d, [out]GroupsCount=%d )=0x%.8x", ppServerStatus->dwServerState,
          ppServerStatus->dwGroupCount, result);
    return result;
}

HRESULT ServerObject::RemoveGroup(std::uint32_t hServerGroup, bool bForce) {
    const auto apartment = Apartment::Enter();
    return CatchUnexpected("IOPCServer.RemoveGroup()", [&] {
        const auto found = std::ranges::find_if(groups_, [&](const GroupEntry& entry) {
            return !entry.name.empty() && entry.group->ServerHandle() == hServerGroup;
        });
        std::string name;
        HRESULT result = E_INVALIDARG;
        if (found != groups_.end()) {
            name = std::exchange(found->name, {});
            found->group->StopTimers();
            result = S_OK;
            if (found->group.use_count() > 1) {
                if (bForce) {
                    Disconnect(*found->group);
                } else {
                    result = OPC_S_INUSE;
                }
            }
        }
        Log(Context().debugMode ? Format("<%d> IOPCServer.RemoveGroup( [in]SrvHandle=%d, Name=\"%s\" )=0x%.8x",
                                         instance_, hServerGroup, name, result)
                                : Format("<%d> Удалена группа \"%s\": SrvHandle=%d (0x%.8x)"_cp, instance_, name,
                                         hServerGroup, result));
        return result;
    });
}

HRESULT ServerObject::CreateGroupEnumerator(std::int32_t dwScope, const std::string& riid, Out<UnknownPtr> ppUnk) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCServer.CreateGroupEnumerator()", [&] {
        *ppUnk = {};
        const auto scope = static_cast<OPCENUMSCOPE>(dwScope);
        if (dwScope < 1 || dwScope > 6) return E_INVALIDARG;
        const bool shared =
            scope == OPCENUMSCOPE::OPC_ENUM_PUBLIC_CONNECTIONS || scope == OPCENUMSCOPE::OPC_ENUM_PUBLIC;
        std::size_t count = 0;
        if (EqualsNoCaseAscii(riid, IEnumString::kIid)) {
            std::vector<std::u16string> names;
            if (!shared) {
                for (const GroupEntry& entry : groups_) names.push_back(Text(entry.name));
            }
            count = names.size();
            *ppUnk = Reference<IEnumString>(MakeStringEnumerator(std::move(names), instance_));
        } else if (EqualsNoCaseAscii(riid, IEnumUnknown::kIid)) {
            std::vector<UnknownPtr> objects;
            if (!shared) {
                for (const GroupEntry& entry : groups_) objects.push_back(Reference<IUnknown>(entry.group));
            }
            count = objects.size();
            *ppUnk = Reference<IEnumUnknown>(MakeUnknownEnumerator(std::move(objects), instance_));
        } else {
            return E_NOINTERFACE;
        }
        return count == 0 ? S_FALSE : S_OK;
    });
    Trace("<%d> IOPCServer.CreateGroupEnumerator( [out]GroupsCount=%d )=0x%.8x", groups_.size(), result);
    return result;
}

// --- IOPCCommon ---

HRESULT ServerObject::SetLocaleID(std::uint32_t dwLcid) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = dwLcid == kLocaleRussian || dwLcid == kLocaleEnglish ? S_OK : E_INVALIDARG;
    if (result == S_OK) locale_ = dwLcid;
    Trace("<%d> IOPCCommon.SetLocaleID( [in]LCID=%d )=0x%.8x", dwLcid, result);
    return result;
}

HRESULT ServerObject::GetLocaleID(Out<std::uint32_t> pdwLcid) {
    const auto apartment = Apartment::Enter();
    pdwLcid = locale_;
    Trace("<%d> IOPCCommon.GetLocaleID( [out]LCID=%d )=0x%.8x", locale_, S_OK);
    return S_OK;
}

HRESULT ServerObject::QueryAvailableLocaleIDs(Out<std::vector<std::uint32_t>> pdwLcid) {
    const auto apartment = Apartment::Enter();
    pdwLcid = std::vector<std::uint32_t>{kLocaleRussian, kLocaleEnglish};
    Trace("<%d> IOPCCommon.QueryAvailableLocaleIDs( [out]Count = %d )=0x%.8x", pdwLcid->size(), S_OK);
    return S_OK;
}

HRESULT ServerObject::GetErrorString(HRESULT dwError, Out<std::u16string> ppString) {
    const auto apartment = Apartment::Enter();
    ppString = Text(OpcErrorText(dwError, locale_));
    Trace("<%d> IOPCCommon.GetErrorString( [in]HR=%.8x, [out]ErrStr=\"%s\" )=0x%.8x", dwError, FromUtf16(*ppString),
          S_OK);
    return S_OK;
}

HRESULT ServerObject::SetClientName(const std::u16string& szName) {
    const auto apartment = Apartment::Enter();
    clientName_ = FromUtf16(szName);
    Log(Context().debugMode
            ? Format("<%d> IOPCCommon.SetClientName( [in]Name=\"%s\" )=0x%.8x", instance_, clientName_, S_OK)
            : Format("<%d> Установлено имя клиента: \"%s\" (0x%.8x)"_cp, instance_, clientName_, S_OK));
    return S_OK;
}

// --- IOPCItemIO ---

HRESULT ServerObject::Read(const std::vector<std::u16string>& pszItemIDs, const std::vector<std::uint32_t>&,
                           Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                           Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemIO.Read()", [&] {
        if (pszItemIDs.empty()) return E_INVALIDARG;
        const std::size_t count = pszItemIDs.size();
        ppvValues->assign(count, {});
        ppwQualities->assign(count, 0);
        ppftTimeStamps->assign(count, 0);
        ppErrors->assign(count, S_OK);
        HRESULT result = S_OK;
        PlantLookup plants;
        for (std::size_t index = 0; index < count; ++index) {
            ItemTarget target;
            HRESULT& error = (*ppErrors)[index];
            error = ParseItemID(pszItemIDs[index], {}, ItemKind::Point, target, plants);
            PointReading reading;
            if (Succeeded(error)) error = Context().ReadPoint(target.plant, target.point, reading);
            if (Succeeded(error)) {
                error =
                    DoubleToVariant(reading.value, static_cast<std::uint16_t>(reading.varType), (*ppvValues)[index]);
                (*ppwQualities)[index] = static_cast<std::uint16_t>(reading.quality);
                (*ppftTimeStamps)[index] = DateToFileTime(reading.time);
            }
            if (error != S_OK) result = S_FALSE;
        }
        return result;
    });
    Trace("<%d> IOPCItemIO.Read( [in]ItemCount=%d )=0x%.8x", pszItemIDs.size(), result);
    return result;
}

HRESULT ServerObject::WriteVQT(const std::vector<std::u16string>& pszItemIDs, const std::vector<OPCITEMVQT>& pItemVQT,
                               Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemIO.WriteVQT()", [&] {
        ppErrors->clear();
        if (pszItemIDs.empty() || pItemVQT.size() != pszItemIDs.size()) return E_INVALIDARG;
        std::vector<HRESULT> errors(pszItemIDs.size(), S_OK);
        HRESULT result = S_OK;
        PlantLookup plants;
        const WriteDeadline deadline = CallWriteDeadline();
        for (std::size_t index = 0; index < pszItemIDs.size(); ++index) {
            ItemTarget target;
            errors[index] = ParseItemID(pszItemIDs[index], {}, ItemKind::Point, target, plants);
            if (Succeeded(errors[index])) {
                if (pItemVQT[index].bQualitySpecified || pItemVQT[index].bTimeStampSpecified) return OPC_E_NOTSUPPORTED;
                errors[index] = WritePointValue(instance_, target.plant, target.point, pItemVQT[index].vDataValue,
                                                plants, deadline);
            }
            if (errors[index] != S_OK) result = S_FALSE;
        }
        ppErrors = std::move(errors);
        return result;
    });
    Trace("<%d> IOPCItemIO.WriteVQT( [in]ItemCount=%d )=0x%.8x", pszItemIDs.size(), result);
    return result;
}

// --- IOPCItemProperties ---

HRESULT ServerObject::QueryAvailableProperties(const std::u16string& szItemID,
                                               Out<std::vector<std::uint32_t>> ppPropertyIDs,
                                               Out<std::vector<std::u16string>> ppDescriptions,
                                               Out<std::vector<std::uint16_t>> ppvtDataTypes) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemProperties.QueryAvailableProperties()", [&] {
        ppPropertyIDs->clear();
        ppDescriptions->clear();
        ppvtDataTypes->clear();
        ItemTarget target;
        if (const HRESULT resolved = ParseItemID(szItemID, {}, ItemKind::Point, target); Failed(resolved))
            return resolved;
        const DataLibrary& library = Context().Library();
        const auto count = static_cast<std::size_t>(library.getOPCPropertiesCount());
        ppPropertyIDs->resize(count);
        ppDescriptions->resize(count);
        ppvtDataTypes->resize(count);
        return library.getAvailableOPCProperties(static_cast<std::int32_t>(count), ppPropertyIDs->data(),
                                                 ppDescriptions->data(), ppvtDataTypes->data());
    });
    Trace("<%d> IOPCItemProperties.QueryAvailableProperties( [in]ItemID=\"%s\", [out]PropsCount=%d )=0x%.8x",
          FromUtf16(szItemID), ppPropertyIDs->size(), result);
    return result;
}

HRESULT ServerObject::GetItemProperties(const std::u16string& szItemID, const std::vector<std::uint32_t>& ids,
                                        Out<std::vector<Variant>> ppvData, Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemProperties.GetItemProperties()", [&] {
        ppvData->clear();
        ppErrors->clear();
        if (ids.empty()) return E_INVALIDARG;
        ItemTarget target;
        if (const HRESULT resolved = ParseItemID(szItemID, {}, ItemKind::Point, target); Failed(resolved))
            return resolved;
        std::vector<Variant> values(ids.size());
        std::vector<HRESULT> errors(ids.size(), S_OK);
        const HRESULT result =
            Context().Library().getPointOPCPropValues(target.plant, target.point, static_cast<std::int32_t>(ids.size()),
                                                      ids.data(), errors.data(), values.data());
        if (Failed(result)) return result;
        ppvData = std::move(values);
        ppErrors = std::move(errors);
        return result;
    });
    Trace("<%d> IOPCItemProperties.GetItemProperties( [in]ItemID=\"%s\", [in]PropsCount=%d )=0x%.8x",
          FromUtf16(szItemID), ids.size(), result);
    return result;
}

HRESULT ServerObject::LookupItemIDs(const std::u16string& szItemID, const std::vector<std::uint32_t>& ids,
                                    Out<std::vector<std::u16string>> ppszNewItemIDs,
                                    Out<std::vector<HRESULT>> ppErrors) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCItemProperties.LookupItemIDs()", [&] {
        ppszNewItemIDs->clear();
        ppErrors->clear();
        if (ids.empty()) return E_INVALIDARG;
        ItemTarget target;
        if (const HRESULT resolved = ParseItemID(szItemID, {}, ItemKind::Point, target); Failed(resolved))
            return resolved;
        ppszNewItemIDs->assign(ids.size(), {});
        for (const std::uint32_t id : ids) {
            ppErrors->push_back(Context().Library().getOPCPropertyIndex(id) < 0 ? OPC_E_INVALID_PID : E_NOTIMPL);
        }
        return S_FALSE;
    });
    Trace("<%d> IOPCItemProperties.LookupItemIDs( [in]ItemID=\"%s\", [in]PropsCount=%d )=0x%.8x", FromUtf16(szItemID),
          ids.size(), result);
    return result;
}

// --- browsing ---

HRESULT ServerObject::QueryOrganization(Out<std::int32_t> pNameSpaceType) {
    const auto apartment = Apartment::Enter();
    pNameSpaceType = static_cast<std::int32_t>(OPCNAMESPACETYPE::OPC_NS_HIERARCHIAL);
    Trace("<%d> IOPCDrowseServerAddressSpace.QueryOrganization( [out]NameSpace=%d )=0x%.8x", *pNameSpaceType, S_OK);
    return S_OK;
}

HRESULT ServerObject::ChangeBrowsePosition(std::int32_t dwBrowseDirection, const std::u16string& szString) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCBrowseServerAddressSpace.ChangeBrowsePosition()", [&] {
        const std::string name = FromUtf16(szString);
        switch (static_cast<OPCBROWSEDIRECTION>(dwBrowseDirection)) {
            case OPCBROWSEDIRECTION::OPC_BROWSE_UP:
                if (browsePlant_ == 0) return E_FAIL;
                browsePlant_ = 0;
                return S_OK;
            case OPCBROWSEDIRECTION::OPC_BROWSE_DOWN: {
                if (name.empty()) return E_INVALIDARG;
                if (browsePlant_ != 0) return E_FAIL;  // a plant holds no aggregates
                const std::int32_t plant = Context().PlantNoByName(name);
                if (plant < 0) return E_FAIL;
                browsePlant_ = plant;
                return S_OK;
            }
            case OPCBROWSEDIRECTION::OPC_BROWSE_TO: {
                if (name.empty()) {
                    browsePlant_ = 0;
                    return S_OK;
                }
                if (name.find('\\') != std::string::npos) return E_FAIL;
                const std::int32_t plant = Context().PlantNoByName(name);
                if (plant < 0) return E_FAIL;
                browsePlant_ = plant;
                return S_OK;
            }
        }
        return E_INVALIDARG;
    });
    Trace("<%d> IOPCDrowseServerAddressSpace.ChangeBrowsePosition( [in]Direction=%d, [in]Branch=\"%s\" )=0x%.8x",
          dwBrowseDirection, FromUtf16(szString), result);
    return result;
}

HRESULT ServerObject::BrowseOPCItemIDs(std::int32_t dwBrowseFilterType, const std::u16string& szFilterCriteria,
                                       std::uint16_t vtDataTypeFilter, std::uint32_t dwAccessRightsFilter,
                                       Out<std::shared_ptr<IEnumString>> ppIEnumString) {
    const auto apartment = Apartment::Enter();
    std::size_t count = 0;
    const HRESULT result = CatchUnexpected("IOPCBrowseServerAddressSpace.BrowseOPCItemIDs()", [&] {
        ppIEnumString = nullptr;
        constexpr std::uint32_t kAccessRightsLimit = 4;
        if (dwBrowseFilterType < 1 || dwBrowseFilterType > 3 || dwAccessRightsFilter >= kAccessRightsLimit) {
            return E_INVALIDARG;
        }
        const auto filter = static_cast<OPCBROWSETYPE>(dwBrowseFilterType);
        std::vector<std::u16string> names;
        HRESULT result = S_OK;
        std::vector<NamedNumber> list;
        const auto flatten = [&](std::int32_t plant) {
            const std::string prefix = Context().PlantName(plant);
            if (prefix.empty()) return E_FAIL;
            std::vector<NamedNumber> points;
            PointsList("TDA3.GetPointsList()", plant, points);
            for (const NamedNumber& point : points) names.push_back(Text(prefix + "\\" + point.name));
            return S_OK;
        };
        if (filter == OPCBROWSETYPE::OPC_FLAT) {
            if (browsePlant_ == 0) {
                PlantsList("TDA3.GetPlantsList()", list);
                for (const NamedNumber& plant : list) flatten(plant.number);
                list.clear();
            } else if (Failed(flatten(browsePlant_))) {
                result = E_FAIL;
            }
            if (result == S_OK && names.empty()) result = S_FALSE;
        } else if (browsePlant_ == 0) {
            if (filter == OPCBROWSETYPE::OPC_BRANCH) {
                result = PlantsList("TDA3.GetPlantsList()", list);
            } else {
                result = S_FALSE;
            }
        } else if (filter == OPCBROWSETYPE::OPC_LEAF) {
            result = PointsList("TDA3.GetPointsList()", browsePlant_, list);
        }
        for (const NamedNumber& entry : list) names.push_back(Text(entry.name));
        count = names.size();
        ppIEnumString = MakeStringEnumerator(std::move(names), instance_);
        return result;
    });
    Trace(
        "<%d> IOPCDrowseServerAddressSpace.BrowseOPCItemIDs( [in]Filter=%d, [in]FilterCriteria=\"%s\", "
        "[in]DTFilter=%d, [in]ARFilter=%d, [out]Count=%d )=0x%.8x",
        dwBrowseFilterType, FromUtf16(szFilterCriteria), vtDataTypeFilter, dwAccessRightsFilter, count, result);
    return result;
}

HRESULT ServerObject::GetItemID(const std::u16string& szItemDataID, Out<std::u16string> szItemID) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCBrowseServerAddressSpace.GetItemID()", [&] {
        szItemID->clear();
        const std::string name = FromUtf16(szItemDataID);
        if (browsePlant_ == 0) {
            if (name.empty()) return S_OK;
            if (Context().PlantNoByName(name) < 0) return E_INVALIDARG;
            szItemID = szItemDataID;
            return S_OK;
        }
        const std::string plant = Context().PlantName(browsePlant_);
        if (plant.empty()) return E_FAIL;
        if (name.empty()) {
            szItemID = Text(plant);
            return S_OK;
        }
        if (Context().PointNoByName(browsePlant_, name) < 0) return E_INVALIDARG;
        szItemID = Text(plant + "\\" + name);
        return S_OK;
    });
    Trace("<%d> IOPCDrowseServerAddressSpace.GetItemID( [in]ItemDataID=\"%s\", [out]ItemID=\"%s\" )=0x%.8x",
          FromUtf16(szItemDataID), FromUtf16(*szItemID), result);
    return result;
}

HRESULT ServerObject::BrowseAccessPaths(const std::u16string& szItemID,
                                        Out<std::shared_ptr<IEnumString>> ppIEnumString) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCBrowseServerAddressSpace.BrowseAccessPaths()", [&] {
        ppIEnumString = nullptr;
        if (szItemID.empty()) return E_INVALIDARG;
        ItemTarget target;
        if (Failed(ParseItemID(szItemID, {}, ItemKind::Any, target))) return E_INVALIDARG;
        std::vector<std::u16string> paths;
        if (target.point >= 0) paths.push_back(szItemID);
        const bool empty = paths.empty();
        ppIEnumString = MakeStringEnumerator(std::move(paths), instance_);
        return empty ? S_FALSE : S_OK;
    });
    Trace("<%d> IOPCDrowseServerAddressSpace.BrowseAccessPaths( [in]ItemID=\"%s\" )=0x%.8x", FromUtf16(szItemID),
          result);
    return result;
}

namespace {

// An entry a property, with no value yet and the asked ID.
void PrepareProperties(const std::vector<std::uint32_t>& ids, OPCITEMPROPERTIES& record) {
    record.pItemProperties.assign(ids.size(), {});
    for (std::size_t index = 0; index < ids.size(); ++index) record.pItemProperties[index].dwPropertyID = ids[index];
}

}  // namespace

HRESULT ServerObject::PointProperties(const std::u16string&, const std::vector<std::uint32_t>& ids, std::int32_t plant,
                                      std::int32_t point, bool values, OPCITEMPROPERTIES& record) const {
    PrepareProperties(ids, record);
    return Context().Library().getPointOPCProperties(plant, point, static_cast<std::int32_t>(ids.size()), values,
                                                     ids.data(), &record);
}

HRESULT ServerObject::GetProperties(const std::vector<std::u16string>& pszItemIDs, bool bReturnPropertyValues,
                                    const std::vector<std::uint32_t>& pdwPropertyIDs,
                                    Out<std::vector<OPCITEMPROPERTIES>> ppItemProperties) {
    const auto apartment = Apartment::Enter();
    const HRESULT result = CatchUnexpected("IOPCBrowse.GetProperties()", [&] {
        ppItemProperties->clear();
        if (pszItemIDs.empty()) return E_INVALIDARG;
        HRESULT result = S_OK;
        for (const std::u16string& id : pszItemIDs) {
            OPCITEMPROPERTIES record;
            PrepareProperties(pdwPropertyIDs, record);
            ItemTarget target;
            record.hrErrorID = ParseItemID(id, {}, ItemKind::Point, target);
            if (Succeeded(record.hrErrorID)) {
                record.hrErrorID =
                    PointProperties(id, pdwPropertyIDs, target.plant, target.point, bReturnPropertyValues, record);
            }
            if (record.hrErrorID != S_OK) result = S_FALSE;
            ppItemProperties->push_back(std::move(record));
        }
        return result;
    });
    Trace("<%d> IOPCBrowse.GetProperties( [in]ItemCount=%d, [in]PropsCount=%d )=0x%.8x", pszItemIDs.size(),
          pdwPropertyIDs.size(), result);
    return result;
}

HRESULT ServerObject::Browse(const std::u16string& szItemID, std::u16string& pszContinuationPoint,
                             std::uint32_t dwMaxElementsReturned, std::int32_t dwBrowseFilter, const std::u16string&,
                             const std::u16string&, bool bReturnAllProperties, bool bReturnPropertyValues,
                             const std::vector<std::uint32_t>& pdwPropertyIDs, Out<bool> pbMoreElements,
                             Out<std::vector<OPCBROWSEELEMENT>> ppBrowseElements) {
    const auto apartment = Apartment::Enter();
    const std::string id = FromUtf16(szItemID);
    bool more = false;
    const HRESULT result = CatchUnexpected("IOPCBrowse.Browse()", [&] {
        ppBrowseElements->clear();
        pbMoreElements = false;
        const DataLibrary& library = Context().Library();
        const auto tableSize = static_cast<std::size_t>(library.Loaded() ? library.getOPCPropertiesCount() : 0);
        if (dwBrowseFilter < 1 || dwBrowseFilter > 3 || (!bReturnAllProperties && pdwPropertyIDs.size() > tableSize)) {
            return E_INVALIDARG;
        }
        std::size_t skip = 0;
        if (!pszContinuationPoint.empty()) {
            const std::string text = FromUtf16(pszContinuationPoint);
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), skip);
            if (error != std::errc{} || end != text.data() + text.size()) return OPC_E_INVALIDCONTINUATIONPOINT;
        }
        pszContinuationPoint.clear();
        const std::size_t limit = dwMaxElementsReturned == 0 ? kMaxBrowseElements : dwMaxElementsReturned;
        const auto filter = static_cast<OPCBROWSEFILTER>(dwBrowseFilter);

        std::vector<std::uint32_t> propertyIds = pdwPropertyIDs;
        if (bReturnAllProperties) {
            propertyIds.resize(tableSize);
            library.getAvailableOPCProperties(static_cast<std::int32_t>(tableSize), propertyIds.data(), nullptr,
                                              nullptr);
        }

        std::vector<OPCBROWSEELEMENT> elements;
        HRESULT result = S_OK;
        std::size_t passed = 0;
        // Walks the candidates, passing over those the client has had, up to the limit.
        const auto page = [&](const std::vector<NamedNumber>& candidates, auto makeElement) {
            for (const NamedNumber& candidate : candidates) {
                if (passed < skip) {
                    ++passed;
                    continue;
                }
                if (elements.size() >= limit) {
                    more = true;
                    return;
                }
                elements.push_back(makeElement(candidate));
            }
        };
        const std::vector<std::string> parts = ItemIdParts(id);
        std::int32_t plant = -1;
        if (parts.empty()) {
            if (filter != OPCBROWSEFILTER::OPC_BROWSE_FILTER_ITEMS) {
                std::vector<NamedNumber> plants;
                result = PlantsList("TDA3.GetPlantsListEx()", plants);
                page(plants, [&](const NamedNumber& entry) {
                    return OPCBROWSEELEMENT{.szName = Text(entry.name),
                                            .szItemID = Text(entry.name),
                                            .dwFlagValue = OPC_BROWSE_HASCHILDREN,
                                            .ItemProperties = {.hrErrorID = S_FALSE, .pItemProperties = {}}};
                });
                if (result == S_OK && elements.empty()) result = S_FALSE;
            }
        } else if (parts.size() == 1) {
            plant = Context().PlantNoByName(parts.front());
            // A plant holds no aggregates: their listing adds nothing.
            result = S_FALSE;
            if (filter != OPCBROWSEFILTER::OPC_BROWSE_FILTER_BRANCHES) {
                std::vector<NamedNumber> points;
                result = plant < 0 ? E_FAIL : PointsList("TDA3.GetPointsListEx()", plant, points);
                if (Succeeded(result)) result = S_OK;
                const std::size_t before = elements.size();
                page(points, [&](const NamedNumber& entry) {
                    OPCBROWSEELEMENT element{.szName = Text(entry.name),
                                             .szItemID = Text(id + "\\" + entry.name),
                                             .dwFlagValue = OPC_BROWSE_ISITEM,
                                             .ItemProperties = {.hrErrorID = S_FALSE, .pItemProperties = {}}};
                    if (!propertyIds.empty()) {
                        element.ItemProperties.hrErrorID =
                            PointProperties(element.szItemID, propertyIds, plant, entry.number, bReturnPropertyValues,
                                            element.ItemProperties);
                        if (element.ItemProperties.hrErrorID != S_OK) result = S_FALSE;
                    }
                    return element;
                });
                if (result == S_OK && elements.size() == before) result = S_FALSE;
            }
        } else if (parts.size() == 2) {
            ItemTarget target;
            result = Failed(ParseItemID(szItemID, {}, ItemKind::Point, target)) ? OPC_E_UNKNOWNITEMID : S_OK;
        } else {
            result = OPC_E_INVALIDITEMID;
        }
        if (Failed(result)) {
            more = false;
            return result;
        }
        const std::size_t continuation = more ? passed + elements.size() : skip - passed;
        if (continuation > 0) pszContinuationPoint = Text(std::to_string(continuation));
        pbMoreElements = more;
        ppBrowseElements = std::move(elements);
        return result;
    });
    if (Failed(result)) {
        ppBrowseElements->clear();
        pbMoreElements = false;
        more = false;
    }
    Trace(
        "<%d> IOPCBrowse.Browse( [in]ItemID=\"%s\", [in]Filter=%d, [in]EltCount=%d, [out]EltCount=%d, "
        "[out]MoreElts=%d )=0x%.8x",
        id, dwBrowseFilter, dwMaxElementsReturned, ppBrowseElements->size(), more ? 1 : 0, result);
    return result;
}

// --- connection point for the shutdown sink ---

HRESULT ServerObject::EnumConnectionPoints(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) {
    const auto apartment = Apartment::Enter();
    ppEnum = MakeConnectionPointsEnumerator({shared_from_this()});
    return S_OK;
}

HRESULT ServerObject::FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) {
    if (!EqualsNoCaseAscii(riid, IOPCShutdown::kIid)) {
        ppCP = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    ppCP = shared_from_this();
    return S_OK;
}

HRESULT ServerObject::GetConnectionInterface(Out<std::string> pIID) {
    pIID = std::string{IOPCShutdown::kIid};
    return S_OK;
}

HRESULT ServerObject::GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>> ppCPC) {
    ppCPC = shared_from_this();
    return S_OK;
}

HRESULT ServerObject::Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) {
    const auto apartment = Apartment::Enter();
    if (shutdownSink_ || !pUnkSink.As<IOPCShutdown>()) return CONNECT_E_CANNOTCONNECT;
    shutdownSink_ = pUnkSink;
    pdwCookie = 1;
    return S_OK;
}

HRESULT ServerObject::Unadvise(std::uint32_t) {
    const auto apartment = Apartment::Enter();
    if (!shutdownSink_) return CONNECT_E_NOCONNECTION;
    shutdownSink_ = {};
    return S_OK;
}

HRESULT ServerObject::EnumConnections(Out<std::vector<CONNECTDATA>> ppEnum) {
    const auto apartment = Apartment::Enter();
    ppEnum->clear();
    if (shutdownSink_) ppEnum->push_back({.pUnk = shutdownSink_, .dwCookie = 1});
    return S_OK;
}

}  // namespace velmora
