#include "desktop/workbench/mimic_designer/dialogs/call_params.h"

#include <algorithm>
#include <functional>

#include "desktop/common/runtime_names/type_conversion.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using K = TCallParamKind;
using V = TSchemeVarDataType;

constexpr std::string_view kNone = "(Нет)"_cp;
constexpr std::string_view kBaseName = "CallParameter";

TSchemeVar* InputById(TCustomScheme* scheme, std::int32_t id) {
    if (scheme == nullptr || id <= 0) return nullptr;
    TSchemeInVarList& inputs = scheme->GetInVars();
    for (int i = 0; i < inputs.Count(); ++i) {
        if (inputs.GetVar(i).VarId() == id) return &inputs.GetVar(i);
    }
    return nullptr;
}

TSchemeVar* VarById(TCustomScheme* scheme, std::int32_t id) {
    return scheme == nullptr || id == 0 ? nullptr : scheme->FindVarById(id);
}

// Everything but the name.
void CopySetting(TShowSchemeParameter& to, const TShowSchemeParameter& from) {
    const std::string name = to.ParamName();
    to.Assign(from);
    to.SetParamName(name);
}

std::string DisplayName(TCustomScheme* called, const TShowSchemeParameter& param, int index) {
    if (const TSchemeVar* const input = InputById(called, param.LinkId())) return input->VarName();
    return Format("Параметр %d"_cp, index + 1);
}

// The text of a cell with "(Нет)" standing for nothing.
std::string_view CellValue(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    return trimmed == kNone ? std::string_view{} : trimmed;
}

}  // namespace

std::string UniqueCallParamName(const TShowSchemeParameters& list) {
    if (list.IndexOfParamName(kBaseName) < 0) return std::string{kBaseName};
    for (int number = 2;; ++number) {
        std::string name = Format("%s%s%d", kBaseName, "_", number);
        if (list.IndexOfParamName(name) < 0) return name;
    }
}

void BuildFreshCallParams(TCustomScheme* called, TShowSchemeParameters& fresh) {
    fresh.Clear();
    if (called == nullptr) return;
    TSchemeInVarList& inputs = called->GetInVars();
    for (int i = 0; i < inputs.Count(); ++i) {
        const TSchemeVar& input = inputs.GetVar(i);
        const std::string name = UniqueCallParamName(fresh);
        TShowSchemeParameter& param = fresh.Add();
        param.SetParamName(name);
        param.SetLink(input.VarId(), input.VarName(), input.VarDataType());
        switch (input.VarDataType()) {
            case V::vdtLink: param.SetKind(K::skPoint); break;
            case V::vdtConst:
                param.SetKind(K::skConst);
                param.SetValue(input.ValueType(), GetBasicTypeDefault(input.ValueType()));
                break;
            case V::vdtEmpty: param.SetIgnored(true); break;
        }
    }
}

void MergeCallParams(const TShowSchemeParameters& base, TCustomScheme* called, TShowSchemeParameters& working) {
    TShowSchemeParameters fresh;
    try {
        BuildFreshCallParams(called, fresh);
    } catch (...) {
        working.Clear();
        throw;
    }
    working.Assign(base);
    struct Pair {
        TShowSchemeParameter* work = nullptr;
        TShowSchemeParameter* fresh = nullptr;
        int freshIndex = -1;
    };
    std::vector<Pair> pairs;
    std::vector<bool> taken(static_cast<std::size_t>(fresh.Count()), false);
    const auto take = [&](const std::function<bool(const TShowSchemeParameter&)>& matches) {
        for (int i = 0; i < fresh.Count(); ++i) {
            if (!taken[static_cast<std::size_t>(i)] && matches(fresh[i])) {
                taken[static_cast<std::size_t>(i)] = true;
                return i;
            }
        }
        return -1;
    };
    for (int i = 0; i < working.Count(); ++i) {
        TShowSchemeParameter& work = working[i];
        int partner = work.LinkId() > 0 ? take([&](const auto& f) { return f.LinkId() == work.LinkId(); }) : -1;
        if (partner < 0) partner = take([&](const auto& f) { return EqualsNoCase(f.LinkName(), work.LinkName()); });
        pairs.push_back({&work, partner >= 0 ? &fresh[partner] : nullptr, partner});
    }
    for (int i = 0; i < fresh.Count(); ++i) {
        if (!taken[static_cast<std::size_t>(i)]) pairs.push_back({nullptr, &fresh[i], i});
    }
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        if (pair->fresh == nullptr) {
            working.Delete(pair->work->Index());
            pair->work = nullptr;
            continue;
        }
        const TShowSchemeParameter& from = *pair->fresh;
        if (pair->work == nullptr) {
            const std::string name = UniqueCallParamName(working);
            pair->work = &working.Add();
            pair->work->Assign(from);
            pair->work->SetParamName(name);
            continue;
        }
        TShowSchemeParameter& work = *pair->work;
        switch (from.LinkType()) {
            case V::vdtEmpty: CopySetting(work, from); break;
            case V::vdtLink: work.SetLink(from.LinkId(), from.LinkName(), from.LinkType()); break;
            case V::vdtConst:
                if (work.Kind() == from.Kind()) {
                    if (work.ValueType() != from.ValueType())
                        work.SetValue(from.ValueType(),
                                      ConvertBasicValueDef(work.ValueType(), from.ValueType(), work.Value()));
                    work.SetLink(from.LinkId(), from.LinkName(), from.LinkType());
                } else {
                    CopySetting(work, from);
                }
                break;
        }
    }
    std::erase_if(pairs, [](const Pair& pair) { return pair.work == nullptr; });
    std::ranges::stable_sort(pairs, {}, &Pair::freshIndex);
    for (int i = 0; i < static_cast<int>(pairs.size()); ++i) pairs[static_cast<std::size_t>(i)].work->SetIndex(i);
}

void RefreshCallParamLinks(TShowSchemeParameters& list, TCustomScheme* called) {
    for (TShowSchemeParameter& param : list.Items()) {
        if (const TSchemeVar* const input = InputById(called, param.LinkId()))
            param.SetLink(input->VarId(), input->VarName(), input->VarDataType());
        else
            param.ClearLink();
    }
}

std::string CallParamCellText(const TCallParamsContext& context, const TShowSchemeParameter& param, int column) {
    const TSchemeVar* const input = InputById(context.called, param.LinkId());
    switch (column) {
        case cpInput: return input != nullptr ? input->VarName() : std::string{kNone};
        case cpDescription: return input != nullptr ? input->Descript() : std::string{};
        case cpInputType: return input != nullptr ? VarDataTypeToText(input->VarDataType()) : std::string{};
        case cpLinkKind:
            if (param.Kind() == K::skPoint) return "Точка"_cp;
            if (param.Kind() == K::skVar) return "Переменная"_cp;
            return {};
        case cpPoint: {
            std::string name;
            if (param.PointId() > 0 && context.server != nullptr && context.server->GetPointName(param.PointId(), name))
                return name;
            return {};
        }
        case cpVar: {
            const TSchemeVar* const var = VarById(context.parent, param.VarId());
            return var != nullptr ? var->VarName() : std::string{};
        }
        case cpValue: return param.GetValueStr();
        case cpDataType: return BasicTypeToStrDef(static_cast<int>(param.ValueType()));
        default: return {};
    }
}

bool CallParamCellEditable(const TCallParamsContext& context, const TShowSchemeParameter& param, int column) {
    const bool linked = param.Kind() == K::skPoint || param.Kind() == K::skVar;
    switch (column) {
        case cpUse: return true;
        case cpLinkKind: {
            const TSchemeVar* const input = InputById(context.called, param.LinkId());
            return input != nullptr && input->VarDataType() == V::vdtLink;
        }
        case cpPoint:
        case cpVar: return linked;
        case cpValue: return param.Kind() == K::skConst;
        default: return false;
    }
}

std::vector<std::string> CallParamVarNames(const TCallParamsContext& context) {
    std::vector<std::string> names;
    if (context.parent == nullptr) return names;
    const std::initializer_list<TSchemeVarList*> lists{&context.parent->GetInVars(), &context.parent->GetLocalVars()};
    for (TSchemeVarList* const list : lists) {
        for (int i = 0; i < list->Count(); ++i) names.push_back(list->GetVar(i).VarName());
    }
    std::ranges::sort(names, [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return names;
}

void CommitCallParamCell(const TCallParamsContext& context, TShowSchemeParameter& param, int column,
                         std::string_view text) {
    const std::string_view value = CellValue(text);
    switch (column) {
        case cpLinkKind:
            if (value == "Точка"_cp) param.SetKind(K::skPoint);
            if (value == "Переменная"_cp) param.SetKind(K::skVar);
            break;
        case cpPoint: {
            if (value.empty()) {
                param.SetPointId(0);
                break;
            }
            std::int32_t pointId = 0;
            if (context.server == nullptr || !context.server->FindPointId(value, pointId) || pointId == 0)
                throw EConvertError{Format("Точка \"%s\" не найдена"_cp, text)};
            param.SetPointId(pointId);
            param.SetKind(K::skPoint);
            break;
        }
        case cpVar: {
            if (value.empty()) {
                param.SetVarId(0);
                break;
            }
            TSchemeVar* const var = context.parent != nullptr ? context.parent->FindVar(value) : nullptr;
            if (var == nullptr) throw EConvertError{Format("Переменная \"%s\" не найдена"_cp, text)};
            param.SetVarId(var->VarId());
            param.SetKind(K::skVar);
            break;
        }
        case cpValue: {
            if (value.empty()) {
                param.SetValue(param.ValueType(), GetBasicTypeDefault(param.ValueType()));
                break;
            }
            const TBasicParse parsed = TryStrToBasicValue(param.ValueType(), value);
            if (!parsed.value) throw EConvertError{parsed.message};
            param.SetValue(param.ValueType(), *parsed.value);
            break;
        }
        default: break;
    }
}

bool CheckCallParams(const TCallParamsContext& context, bool show, bool schemeChosen, const TShowSchemeParameters& list,
                     TCallParamsCheck& check) {
    check = {};
    if (!show) {
        if (!schemeChosen) check.warnings.push_back("- Не выбрана мнемосхема для перехода."_cp);
        return true;
    }
    if (context.called == nullptr) check.warnings.push_back("- Не выбрана мнемосхема для показа."_cp);
    for (int i = 0; i < list.Count(); ++i) {
        const TShowSchemeParameter& param = list[i];
        if (param.Ignored()) continue;
        const std::string name = DisplayName(context.called, param, i);
        if (param.LinkId() <= 0) {
            check.warnings.push_back(Format("- Не выбрана переменная ссылки для входной переменной %s."_cp, name));
        } else if (list.CountLinkId(param.LinkId()) > 1) {
            check.warnings.push_back(Format("- Входная переменная %s используется больше одного раза."_cp, name));
        }
        if (param.Kind() == K::skPoint && param.PointId() == 0)
            check.warnings.push_back(Format("- Не выбрана точка ссылки для входной переменной %s."_cp, name));
        if (param.Kind() == K::skVar && param.VarId() == 0)
            check.warnings.push_back(Format("- Не выбрана переменная ссылки для входной переменной %s."_cp, name));
        const TSchemeVar* const input = InputById(context.called, param.LinkId());
        if (param.Kind() != K::skConst || input == nullptr) continue;
        const int own = static_cast<int>(param.ValueType());
        const int wanted = static_cast<int>(input->ValueType());
        const int conversion = GetTypeConversionKind(own, wanted);
        if (conversion == 0) {
            check.error =
                Format("Параметр %s: заданно значение типа %s, которое не совместимо с типом данных параметра %s."_cp,
                       name, BasicTypeToStrDef(own), BasicTypeToStrDef(wanted));
            check.errorRow = i;
        } else if (conversion == 1) {
            check.warnings.push_back(Format(
                "- Значение для входной переменной %s должно иметь тип данных %s. Указанное значение типа %s будет "
                "преобразовано в значение переменной с потерей точности."_cp,
                name, BasicTypeToStrDef(wanted), BasicTypeToStrDef(own)));
        }
    }
    return check.error.empty();
}

std::string CallParamsQuestion(bool show, TCustomScheme* called, std::string_view schemeText, std::string_view prefix,
                               std::string_view name, const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) joined += "\r\n";
        joined += line;
    }
    if (show && called != nullptr) {
        return Format(
            "Показываемая мнемосхема \"%s\" может работать неправильно по следующим причинам:\r\n\r\n%s\r\nПродолжить?"_cp,
            schemeText, joined);
    }
    return Format("%s\"%s\" не будет работать по следующей причине:\r\n\r\n%s\r\nПродолжить?"_cp, prefix, name, joined);
}

}  // namespace velmora
