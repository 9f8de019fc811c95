#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"

#include <charconv>

#include "core/points/point_fields.h"
#include "desktop/common/runtime_names/type_conversion.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/controls/stock/edit.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kDeletedPoint = "(Точка удалена)"_cp;

ISchemeServerModule* ServerModuleOf(const TDesignScheme* scheme) {
    if (scheme == nullptr || scheme->TreeItem() == nullptr) return nullptr;
    return scheme->TreeItem()->ServerModule();
}

std::string_view Side(bool source, std::string_view sourceText, std::string_view destText) {
    return source ? sourceText : destText;
}

// The class chain, not dynamic_cast, which costs a search of every base of each of thousands of elements.
bool IsEdit(const TComponent* component) {
    return component != nullptr && component->InheritsFrom(TCustomEdit::StaticClass());
}

void CollectEdits(const TComponent& root, std::vector<std::string>& names) {
    for (TComponent* const child : root.Components()) {
        if (IsEdit(child) && !child->Name().empty()) names.push_back(child->Name());
        CollectEdits(*child, names);
    }
}

}  // namespace

void TConditionChecker::Reset() {
    errorText_.clear();
    errorField_ = TCheckField::None;
    errorFallback_ = TCheckField::None;
    warnings_.clear();
}

bool TConditionChecker::SetError(std::string text, TCheckField field, TCheckField fallback) {
    errorText_ = std::move(text);
    errorField_ = field;
    errorFallback_ = fallback;
    return false;
}

bool TConditionChecker::FindPointId(std::string_view name, std::int32_t& pointId) const {
    const std::string_view trimmed = Trim(name);
    ISchemeServerModule* const module = ServerModuleOf(scheme_);
    if (trimmed.empty() || module == nullptr) return false;
    return module->FindPointId(trimmed, pointId) && pointId != 0;
}

bool TConditionChecker::GetPointDataType(std::int32_t pointId, std::int32_t& dataType) const {
    ISchemeServerModule* const module = ServerModuleOf(scheme_);
    if (module == nullptr || pointId <= 0) return false;
    return module->GetPointDataType(pointId, dataType);
}

std::string TConditionChecker::PointIdToText(std::int32_t pointId) const {
    if (pointId == 0) return {};
    if (pointId < 0) return std::string{kDeletedPoint};
    ISchemeServerModule* const module = ServerModuleOf(scheme_);
    if (module == nullptr) return std::to_string(pointId);
    std::string name;
    return module->GetPointName(pointId, name) ? name : std::string{kDeletedPoint};
}

TSchemeVar* TConditionChecker::FindVar(std::string_view name) const {
    return scheme_ == nullptr ? nullptr : scheme_->FindVar(Trim(name));
}

TComponent* TConditionChecker::FindEdit(std::string_view name) const {
    if (scheme_ == nullptr || Trim(name).empty()) return nullptr;
    TComponent* const found = scheme_->FindNestedComponent(Trim(name));
    return IsEdit(found) ? found : nullptr;
}

std::vector<std::string> TConditionChecker::VarNames(bool leaveOutConstants) const {
    std::vector<std::string> names;
    if (scheme_ != nullptr)
        scheme_->EnumVarNames(leaveOutConstants, [&](const std::string& name) { names.push_back(name); });
    return names;
}

std::vector<std::string> TConditionChecker::EditNames() const {
    std::vector<std::string> names;
    if (scheme_ != nullptr) CollectEdits(*scheme_, names);
    return names;
}

bool TConditionChecker::CheckPointName(std::string_view name, bool source, TCheckField field, std::int32_t& pointId) {
    pointId = 0;
    if (Trim(name).empty()) return true;
    if (FindPointId(name, pointId)) return true;
    pointId = 0;
    return SetError(Format(Side(source, "Точка источника данных \"%s\" не найдена."_cp,
                                "Точка приемника данных \"%s\" не найдена."_cp),
                           Trim(name)),
                    field);
}

bool TConditionChecker::CheckVarName(std::string_view name, bool source, TCheckField field, TSchemeVar*& var) {
    var = nullptr;
    if (Trim(name).empty()) return true;
    var = FindVar(name);
    if (var != nullptr) return true;
    return SetError(Format(Side(source, "Переменная источника данных \"%s\" не найдена."_cp,
                                "Переменная приемника данных \"%s\" не найдена."_cp),
                           Trim(name)),
                    field);
}

bool TConditionChecker::CheckEditName(std::string_view name, bool source, TCheckField field, TComponent*& edit) {
    edit = nullptr;
    if (Trim(name).empty()) return true;
    edit = FindEdit(name);
    if (edit != nullptr) return true;
    return SetError(Format(Side(source, "Строка ввода источника данных \"%s\" не найдена."_cp,
                                "Строка ввода приемника данных \"%s\" не найдена."_cp),
                           Trim(name)),
                    field);
}

bool TConditionChecker::CheckIntEdit(std::string_view text, TCheckField field, std::int32_t& value) {
    if (TextToInt32(text, value)) return true;
    return SetError(Format("%s не является допустимым представлением целого числа."_cp, text), field);
}

bool TConditionChecker::CheckPointFieldType(std::int32_t pointId, std::int32_t field, bool source, TCheckField control,
                                            std::int32_t& type) {
    if (field != kFieldValue) {
        type = ShmGetPointFieldType(field);
        return true;
    }
    if (GetPointDataType(pointId, type)) return true;
    return SetError(std::string{Side(source, "Не удается получить тип данных точки источника данных."_cp,
                                     "Не удается получить тип данных точки приемника данных."_cp)},
                    control);
}

bool TConditionChecker::CheckVarType(const TSchemeVar& var, std::int32_t field, bool source, TCheckField control,
                                     std::int32_t& type) {
    const auto unknown = [&] {
        return SetError(Format(Side(source, "Переменная источника данных \"%s\" имеет неизвестный тип данных."_cp,
                                    "Переменная приемника данных \"%s\" имеет неизвестный тип."_cp),
                               var.VarName()),
                        control);
    };
    switch (var.VarDataType()) {
        case TSchemeVarDataType::vdtEmpty: return unknown();
        case TSchemeVarDataType::vdtLink:
            type = 0;
            if (var.PointId() <= 0) return true;
            if (field != kFieldValue) {
                type = ShmGetPointFieldType(field);
                return true;
            }
            return GetPointDataType(var.PointId(), type) || unknown();
        case TSchemeVarDataType::vdtConst: type = static_cast<std::int32_t>(var.ValueType()); return true;
    }
    return unknown();
}

bool TextToInt32(std::string_view text, std::int32_t& value) {
    std::string_view digits = Trim(text);
    int base = 10;
    if (digits.starts_with('$')) {
        digits.remove_prefix(1);
        base = 16;
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    bool negative = false;
    if (base == 10 && !digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc{} || end != digits.data() + digits.size()) return false;
    if (base == 16) {
        // Hexadecimal gives the 32 bits as they stand, as masks are written.
        if (magnitude > 0xFFFFFFFFu) return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        return true;
    }
    if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return false;
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

int MaskToBitList(std::uint32_t mask, std::array<std::uint32_t, 32>& bits) {
    bits.fill(0);
    int count = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) != 0) bits[static_cast<std::size_t>(count++)] = 1u << bit;
    }
    return count;
}

std::string StatusBitItemText(std::uint32_t bit) {
    return Format("%s - %s", StatusBitToStr(bit), StatusBitToCaption(bit));
}

bool CheckSendAction(TConditionChecker& checker, const TSendActionInput& input, std::int32_t& srcType,
                     std::int32_t& dstType) {
    using K = TSchemeDataSourceKind;
    checker.Reset();
    if (input.sendValue) {
        dstType = 0;
        if (input.srcKind == K::skConst) {
            if (input.constType != TBasicType::None) srcType = static_cast<std::int32_t>(input.constType);
            const TBasicParse parsed = TryStrToBasicValue(ToBasicType(srcType), Trim(input.constText));
            if (!parsed.value) return checker.SetError(parsed.message, TCheckField::SrcDataType);
        } else if (input.srcKind == K::skEdit) {
            TComponent* edit = nullptr;
            if (Trim(input.srcEdit).empty()) {
                checker.AddWarning("- Не выбрана строка ввода источника данных."_cp);
            } else if (!checker.CheckEditName(input.srcEdit, true, TCheckField::SrcEdit, edit)) {
                return false;
            }
        }
    } else {
        dstType = static_cast<std::int32_t>(TBasicType::Dint);
        if (input.srcKind == K::skConst && input.statusMask == 0)
            checker.AddWarning("- Не выбрано ни одного бита статуса для установки."_cp);
    }
    switch (input.srcKind) {
        case K::skEmpty: checker.AddWarning("- Не выбран источник данных."_cp); break;
        case K::skPoint: {
            std::int32_t pointId = 0;
            if (Trim(input.srcPoint).empty())
                checker.AddWarning("- Не выбрана точка источника данных."_cp);
            else if (!checker.CheckPointName(input.srcPoint, true, TCheckField::SrcPoint, pointId))
                return false;
            if (input.srcField == 0) checker.AddWarning("- Не выбрано поле точки источника данных."_cp);
            if (pointId > 0 && input.srcField != 0 &&
                !checker.CheckPointFieldType(pointId, input.srcField, true, TCheckField::SrcPoint, srcType)) {
                return false;
            }
            break;
        }
        case K::skVar: {
            TSchemeVar* var = nullptr;
            if (Trim(input.srcVar).empty())
                checker.AddWarning("- Не выбрана переменная источника данных."_cp);
            else if (!checker.CheckVarName(input.srcVar, true, TCheckField::SrcVar, var))
                return false;
            if (input.srcField == 0) checker.AddWarning("- Не выбрано поле точки источника данных."_cp);
            if (var != nullptr) {
                const TSchemeVarDataType kind = var->VarDataType();
                if (kind == TSchemeVarDataType::vdtEmpty) {
                    // A finding without the dash, as the users know it.
                    checker.AddWarning(
                        Format("Переменная источника данных \"%s\" имеет неизвестный тип данных."_cp, var->VarName()));
                } else if ((kind == TSchemeVarDataType::vdtLink && var->PointId() > 0 && input.srcField != 0) ||
                           kind == TSchemeVarDataType::vdtConst) {
                    if (!checker.CheckVarType(*var, input.srcField, true, TCheckField::SrcVar, srcType)) return false;
                }
            }
            break;
        }
        default: break;
    }
    switch (input.dstKind) {
        case K::skEmpty: checker.AddWarning("- Не выбран приемник данных."_cp); break;
        case K::skPoint: {
            std::int32_t pointId = 0;
            if (!checker.CheckPointName(input.dstPoint, false, TCheckField::DstPoint, pointId)) return false;
            if (pointId == 0) checker.AddWarning("- Не выбрана точка приемника данных."_cp);
            if (dstType == 0 && pointId > 0 && !checker.GetPointDataType(pointId, dstType)) {
                return checker.SetError("Не удается получить тип данных точки приемника данных."_cp,
                                        TCheckField::DstPoint);
            }
            break;
        }
        case K::skVar: {
            TSchemeVar* var = nullptr;
            if (Trim(input.dstVar).empty())
                checker.AddWarning("- Не выбрана переменная приемника данных."_cp);
            else if (!checker.CheckVarName(input.dstVar, false, TCheckField::DstVar, var))
                return false;
            if (var == nullptr) break;
            switch (var->VarDataType()) {
                case TSchemeVarDataType::vdtEmpty:
                    checker.AddWarning(
                        Format("Переменная приемника данных \"%s\" имеет неизвестный тип."_cp, var->VarName()));
                    break;
                case TSchemeVarDataType::vdtLink:
                    if (var->PointId() > 0 && !checker.CheckVarType(*var, dstType == 0 ? kFieldValue : kFieldStatus,
                                                                    false, TCheckField::DstVar, dstType)) {
                        return false;
                    }
                    break;
                case TSchemeVarDataType::vdtConst:
                    return checker.SetError(
                        Format("Переменная \"%s\" является константой и не может выступать приемником данных."_cp,
                               var->VarName()),
                        TCheckField::DstVar);
            }
            break;
        }
        default: break;
    }
    if (srcType != 0 && dstType != 0 && GetTypeConversionKind(srcType, dstType) == 0) {
        return checker.SetError(Format("Типы данных источника (%s) и приемника (%s) не совместимы."_cp,
                                       BasicTypeToStrDef(srcType), BasicTypeToStrDef(dstType)),
                                TCheckField::SrcGroup);
    }
    return true;
}

std::string CutRecordText(std::string_view text) {
    return std::string{text.substr(0, 255)};
}

void StoreSendAction(const TConditionChecker& checker, const TSendActionInput& input, TSendActionParamsRec& params) {
    using K = TSchemeDataSourceKind;
    const auto pointOf = [&](std::string_view text) {
        std::int32_t id = 0;
        return checker.FindPointId(text, id) ? id : 0;
    };
    if (input.sendValue) {
        if (input.srcKind == K::skConst) {
            if (input.constType != TBasicType::None) params.srcValueTypeNo = input.constType;
            if (auto value = TryStrToBasicValue(params.srcValueTypeNo, Trim(input.constText)).value)
                params.srcValue = *value;
        } else if (input.srcKind == K::skEdit) {
            params.srcEditName = CutRecordText(Trim(input.srcEdit));
        }
    } else if (input.srcKind == K::skConst) {
        params.srcValue = TBasicValue::FromInt32(static_cast<std::int32_t>(input.statusMask));
    }
    params.srcKind = input.srcKind;
    if (input.srcKind == K::skPoint) {
        params.srcPointId = pointOf(input.srcPoint);
        if (input.srcField != 0) params.srcPointField = input.srcField;
    } else if (input.srcKind == K::skVar) {
        params.srcVarName = CutRecordText(Trim(input.srcVar));
        if (input.srcField != 0) params.srcPointField = input.srcField;
    }
    params.dstKind = input.dstKind;
    if (input.dstKind == K::skPoint)
        params.dstPointId = pointOf(input.dstPoint);
    else if (input.dstKind == K::skVar)
        params.dstVarName = CutRecordText(Trim(input.dstVar));
}

std::string WarningQuestion(std::string_view prefix, std::string_view name, const std::vector<std::string>& warnings) {
    if (warnings.empty()) return {};
    std::string lines;
    for (const std::string& line : warnings) {
        if (!lines.empty()) lines += "\r\n";
        lines += line;
    }
    return Format("%s\"%s\" не будет работать по следующим причинам:\r\n\r\n%s\r\nПродолжить?"_cp, prefix, name, lines);
}

}  // namespace velmora
