#include "desktop/workbench/mimic_designer/model/scheme_var_editing.h"

#include <algorithm>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/components/component_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

const std::string_view kKindNames[] = {"нет"_cp, "Ссылка"_cp, "Константа"_cp};
constexpr std::string_view kBoolChoices[] = {"FALSE", "TRUE"};

void Send(const TVarEditContext& context, DesignEvent code, TObject* data, Variant value = {}) {
    NotifyDesignEvent(kEveryChannel, code, context.scheme, context.designer, data, std::move(value));
}

// A template's dependents write their differences from it before its variables change under them.
void BeforeChange(const TVarEditContext& context) {
    TSchemeEditors* registry = nullptr;
    if (context.scheme != nullptr && FindSchemeEditors(context.projectKey, registry) && context.scheme->UnitId() > 0)
        registry->SettleDependents(context.scheme->UnitId());
}

bool IsLatin(char letter) {
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

bool ValidVarName(std::string_view name) {
    if (name.empty() || !IsLatin(name.front())) return false;
    return std::ranges::all_of(
        name, [](char letter) { return IsLatin(letter) || (letter >= '0' && letter <= '9') || letter == '_'; });
}

std::string TrimmedCopy(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string{text.substr(first, last - first + 1)};
}

std::string UniqueVarName(const TVarEditContext& context, std::string_view base) {
    return context.scheme->UniqueName(base);
}

bool Inherited(const TVarEditContext& context, const TSchemeVar& var) {
    return IsInheritedElement(context.projectKey, var);
}

}  // namespace

TSchemeVarList& VarList(TCustomScheme& scheme, TVarGroup group) {
    if (group == TVarGroup::In) return scheme.GetInVars();
    return scheme.GetLocalVars();
}

TVarGroup GroupOf(const TSchemeVar& var) {
    return dynamic_cast<const TSchemeInVarList*>(var.Owner()) != nullptr ? TVarGroup::In : TVarGroup::Local;
}

TSchemeVar& AddSchemeVar(const TVarEditContext& context, TVarGroup group) {
    BeforeChange(context);
    TSchemeVarList& list = VarList(*context.scheme, group);
    const std::string name = UniqueVarName(context, GetClassNamePrefix(TSchemeVar::StaticClass()));
    TSchemeVar& var = list.GetVar(list.AddVar(name));
    Send(context, DesignEvent::VariablesChanged, &var);
    return var;
}

bool DeleteSchemeVar(const TVarEditContext& context, TSchemeVar& var) {
    if (Inherited(context, var)) {
        ShowWarningFmt(
            "Нельзя удалить переменную %s, так как она объявлена в шаблоне, на основе которого создана мнемосхема."_cp,
            var.Name());
        return false;
    }
    try {
        BeforeChange(context);
        TStringList names;
        names.Add(var.Name());
        VarList(*context.scheme, GroupOf(var)).Remove(var);
        Send(context, DesignEvent::VariablesDeleted, &names);
        return true;
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается удалить переменную из-за следующей ошибки:\r\n%s"_cp, error.what());
        return false;
    }
}

TSchemeVar& CopySchemeVar(const TVarEditContext& context, const TSchemeVar& source, TVarGroup group) {
    BeforeChange(context);
    TSchemeVarList& list = VarList(*context.scheme, group);
    const std::string name = UniqueVarName(context, source.Name());
    TSchemeVar& var = list.GetVar(list.AddVar(name));
    var.Assign(source);
    var.SetDescript(source.Descript());
    Send(context, DesignEvent::VariablesChanged, &var);
    return var;
}

bool CanMoveSchemeVar(const TSchemeVar& var, bool down) {
    const auto* const list = dynamic_cast<const TSchemeVarList*>(var.Owner());
    if (list == nullptr) return false;
    const int index = list->IndexOf(&var);
    return down ? index + 1 < list->Count() : index > 0;
}

void MoveSchemeVar(const TVarEditContext& context, TSchemeVar& var, bool down) {
    if (!CanMoveSchemeVar(var, down)) return;
    try {
        BeforeChange(context);
        TSchemeVarList& list = VarList(*context.scheme, GroupOf(var));
        const int index = list.IndexOf(&var);
        list.Move(index, down ? index + 1 : index - 1);
        // The order is stored: the scheme window and a template's dependents must learn of it.
        Send(context, DesignEvent::VariablePropertiesChanged, &var);
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается передвинуть переменную из-за следующей ошибки:\r\n%s"_cp, error.what());
    }
}

std::string VarCellText(const TVarEditContext& context, const TSchemeVar& var, TVarColumn column) {
    switch (column) {
        case TVarColumn::Name: return var.Name();
        case TVarColumn::Descript: return var.Descript();
        case TVarColumn::Kind: {
            const auto kind = static_cast<std::size_t>(var.VarDataType());
            return kind < std::size(kKindNames) ? std::string{kKindNames[kind]} : "(неизвестно)"_cp;
        }
        case TVarColumn::Point: {
            if (var.PointId() == 0 || context.module == nullptr) return {};
            std::string name;
            if (var.PointId() > 0 && context.module->GetPointName(var.PointId(), name)) return name;
            return "(Точка удалена)"_cp;
        }
        case TVarColumn::DataType: return BasicTypeToStrDef(static_cast<int>(var.ValueType()));
        case TVarColumn::Default: return var.GetValueStr();
    }
    return {};
}

std::vector<std::string> VarCellChoices(const TSchemeVar& var, TVarColumn column) {
    switch (column) {
        case TVarColumn::Kind: return {std::string{kKindNames[1]}, std::string{kKindNames[2]}};
        case TVarColumn::DataType: {
            TStringList names;
            GetBasicTypeNames(names);
            return names.Lines();
        }
        case TVarColumn::Default:
            if (var.ValueType() == TBasicType::Bool)
                return {std::string{kBoolChoices[0]}, std::string{kBoolChoices[1]}};
            return {};
        default: return {};
    }
}

bool ApplyVarCell(const TVarEditContext& context, TSchemeVar& var, TVarColumn column, std::string_view typed) {
    const std::string text = TrimmedCopy(typed);
    if (text == VarCellText(context, var, column)) return true;
    switch (column) {
        case TVarColumn::Name: {
            if (!ValidVarName(text)) {
                ShowErrorMsg(
                    "Имя переменной не может быть пустым или состоять из одних пробелов, имя может содержать буквы "
                    "латинского алфавита, цифры, символ подчеркивания и не должно начинаться с цифры"_cp);
                return false;
            }
            const std::string oldName = var.Name();
            if (!EqualsNoCase(text, oldName)) {
                for (const TVarGroup group : {TVarGroup::In, TVarGroup::Local}) {
                    const TSchemeVarList& list = VarList(*context.scheme, group);
                    const int found = list.IndexOfName(text);
                    if (found >= 0 && &list.GetVar(found) != &var) {
                        ShowErrorFmt(group == TVarGroup::In ? "Уже есть входная переменная с именем %s"_cp
                                                            : "Уже есть локальная переменная с именем %s"_cp,
                                     text);
                        return false;
                    }
                }
            }
            BeforeChange(context);
            var.SetVarName(text);
            Send(context, DesignEvent::VariableRenamed, &var, Variant{oldName});
            return true;
        }
        case TVarColumn::Descript:
            BeforeChange(context);
            var.SetDescript(text);
            break;
        case TVarColumn::Kind: {
            std::optional<TSchemeVarDataType> kind;
            for (std::size_t i = 0; i < std::size(kKindNames); ++i) {
                if (EqualsNoCase(text, kKindNames[i])) kind = static_cast<TSchemeVarDataType>(i);
            }
            if (!kind) {
                ShowErrorFmt("Неизвестный тип переменной %s"_cp, typed);
                return false;
            }
            if (*kind == TSchemeVarDataType::vdtEmpty) kind = TSchemeVarDataType::vdtLink;
            BeforeChange(context);
            var.SetVarDataType(*kind);
            break;
        }
        case TVarColumn::Point: {
            std::int32_t pointId = 0;
            if (context.module == nullptr || !context.module->FindPointId(text, pointId)) {
                ShowErrorFmt("Точка %s не найдена"_cp, typed);
                return false;
            }
            BeforeChange(context);
            var.SetPointId(pointId);
            break;
        }
        case TVarColumn::DataType: {
            const std::optional<TBasicType> type = IdentToBasicType(text);
            if (!type || !IsBasicTypeSupported(static_cast<int>(*type))) {
                ShowErrorFmt("Неизвестный тип данных %s"_cp, typed);
                return false;
            }
            if (*type == var.ValueType()) return true;
            BeforeChange(context);
            var.SetValueType(*type);
            break;
        }
        case TVarColumn::Default: {
            if (text.empty()) {
                BeforeChange(context);
                var.SetValue(GetBasicTypeDefault(var.ValueType()));
                break;
            }
            const TBasicParse parsed = TryStrToBasicValue(var.ValueType(), text);
            if (!parsed.value) {
                ShowErrorMsg(parsed.message.empty() ? Format("\"%s\" - неверное значение"_cp, text) : parsed.message);
                return false;
            }
            BeforeChange(context);
            var.SetValue(*parsed.value);
            break;
        }
    }
    // Every stored property of a variable is a change the window and a template's dependents must hear of.
    Send(context, DesignEvent::VariablePropertiesChanged, &var);
    return true;
}

void BindVarToPoint(const TVarEditContext& context, TSchemeVar& var, std::int32_t pointId) {
    BeforeChange(context);
    var.SetPointId(pointId);
    Send(context, DesignEvent::VariablePropertiesChanged, &var);
}

std::string VarsToTransferText(const TVarEditContext&, std::span<TSchemeVar* const> vars, std::string_view projectGuid,
                               std::string_view serverName) {
    std::vector<TComponent*> components{vars.begin(), vars.end()};
    return MakeTransferHeader(projectGuid, serverName, transfer_format::kMnemoVar, static_cast<int>(vars.size())) +
           ComponentsToText(components);
}

}  // namespace velmora
