#include "desktop/iec/model/catalogue/catalogue.h"

#include <algorithm>

#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/os/folders.h"
#include "runtime/plcvm/lib/image/function_ids.h"

namespace velmora {
namespace {

struct IdRange {
    int low;
    int high;

    constexpr bool Contains(int id) const { return id >= low && id <= high; }
};

constexpr IdRange kStdFunctionIds{1000, static_cast<int>(VmStdFunctionId::PrevSubrange)};
constexpr IdRange kStdBlockIds{static_cast<int>(VmStdBlockId::Sr), static_cast<int>(VmStdBlockId::Tof)};
constexpr IdRange kArrayAccessIds{1350, 1367};
constexpr IdRange kTimerIds{static_cast<int>(VmHostFunctionId::TimerStart),
                            static_cast<int>(VmHostFunctionId::TimerValue)};

TLibUnitName FindLibUnitName(std::span<const TLibUnitName> names, int id) {
    const auto found = std::ranges::find(names, id, &TLibUnitName::unitId);
    return found != names.end() ? *found : TLibUnitName{id, kUnknownUnitName, {}};
}

void RegisterPages(const std::vector<TUnitCategory>& categories, TemplatePageKind kind, const TIecLocaleFile& texts) {
    for (const TUnitCategory& category : categories) {
        TTemplatePage& page = GetTemplateStore().NewPage(category.caption, kind, nullptr);
        for (const auto& [unit, look] : category.items) {
            const auto addType = unit.unitClass == ucFunction ? &TTypeList::AddFunctionType : &TTypeList::AddBlockType;
            (GetTypeList().*addType)(static_cast<IecTypeNo>(unit.unitId), unit.unitName, unit.unitKind);
            page.AddFromDecl(unit, look, texts.GetIecUnitTexts(unit.unitId));
        }
        page.Sort();
    }
}

bool Is(const TCustomUnitTemplate* unit, TUnitKind kind, TUnitClass unitClass) {
    return unit != nullptr && unit->UnitKind() == kind && unit->UnitClass() == unitClass;
}

std::optional<int> FindLibUnitId(std::string_view name, TUnitKind kind) {
    const TCustomUnitTemplate* const unit = GetTemplateStore().FindTemplateByName(name);
    return unit != nullptr && unit->UnitKind() == kind ? std::optional{unit->UnitId()} : std::nullopt;
}

std::optional<TDataSegment> SegmentOf(const TCustomUnitTemplate* unit) {
    return unit != nullptr ? std::optional{BuildLibUnitSegment(*unit)} : std::nullopt;
}

}  // namespace

std::string LookupStdLibUnitName(int id) {
    return std::string{FindLibUnitName(GetStdLibNames(), id).unitName};
}

std::string LookupHostLibUnitName(int id) {
    return std::string{FindLibUnitName(GetHostLibNames(), id).unitName};
}

std::string GetStdLibUnitMark(int id) {
    return std::string{FindLibUnitName(GetStdLibNames(), id).unitMark};
}

std::string GetHostLibUnitMark(int id) {
    return std::string{FindLibUnitName(GetHostLibNames(), id).unitMark};
}

void RegisterLibraryPages() {
    const TIecLocaleFile texts{RunningProgram().replace_extension(".iec")};
    RegisterPages(GetStdLibUnits(), TemplatePageKind::Standard, texts);
    RegisterPages(GetHostLibUnits(), TemplatePageKind::Host, texts);
}

TLibUnitNameResult GetStdLibUnitName(int id) {
    const TCustomUnitTemplate* const unit = GetTemplateStore().FindTemplateById(id);
    if (unit == nullptr) return {false, "Неизвестная стандартная функция или блок "_cp};
    return {true, unit->UnitName()};
}

TLibUnitNameResult GetHostLibUnitName(int id) {
    const std::string name = LookupHostLibUnitName(id);
    return {name != kUnknownUnitName, name};
}

std::optional<int> FindStdLibUnitId(std::string_view name) {
    return FindLibUnitId(name, ukStd);
}

std::optional<int> FindStdFunctionId(std::string_view name) {
    return IsStdFunctionName(name) ? FindStdLibUnitId(name) : std::nullopt;
}

std::optional<int> FindHostLibUnitId(std::string_view name) {
    return FindLibUnitId(name, ukVelLib);
}

bool IsStdFunctionId(int id) {
    return kStdFunctionIds.Contains(id);
}

bool IsStdBlockId(int id) {
    return kStdBlockIds.Contains(id);
}

bool IsHostLibFunctionId(int id) {
    return Is(GetTemplateStore().FindHostTemplateById(id), ukVelLib, ucFunction);
}

bool IsHostLibBlockId(int id) {
    return Is(GetTemplateStore().FindHostTemplateById(id), ukVelLib, ucBlock);
}

bool IsArrayAccessFnId(int id) {
    return kArrayAccessIds.Contains(id);
}

bool IsTimerFnId(int id) {
    return kTimerIds.Contains(id);
}

bool IsStdFunctionTemplate(const TCustomUnitTemplate& unit) {
    return Is(&unit, ukStd, ucFunction) && IsStdFunctionId(unit.UnitId());
}

bool IsStdFunctionName(std::string_view name) {
    return Is(GetTemplateStore().FindTemplateByName(name), ukStd, ucFunction);
}

bool IsStdBlockName(std::string_view name) {
    return Is(GetTemplateStore().FindTemplateByName(name), ukStd, ucBlock);
}

TDataSegment BuildLibUnitSegment(const TCustomUnitTemplate& unit) {
    TDataSegment segment{0, unit.UnitName()};
    for (const std::string_view name : kSegmentBaseVars) AddTypedVar(segment, name, kDintType);
    for (const TCustomVar* const variable : unit.Variables()) {
        const int index = segment.Add(
            InitDataSegmentVar(variable->VarClass(), variable->VarName(), variable->TypeNo(), variable->TypeClass()));
        segment[index].value = GetLibVarInitValue(*variable);
    }
    return segment;
}

TIecValue GetLibVarInitValue(const TCustomVar& variable) {
    return HasSimpleValue(variable.TypeClass()) ? variable.InitValue().GetValue() : TIecValue{};
}

std::optional<TDataSegment> GetStdLibUnitSegment(int id) {
    return SegmentOf(IsStdBlockId(id) ? GetTemplateStore().FindTemplateById(id) : nullptr);
}

std::optional<TDataSegment> GetHostLibUnitSegment(int id) {
    return SegmentOf(GetTemplateStore().FindHostTemplateById(id));
}

std::optional<TDataSegment> GetLibUnitSegment(int id) {
    return IsHostLibBlockId(id) ? GetHostLibUnitSegment(id) : GetStdLibUnitSegment(id);
}

}  // namespace velmora
