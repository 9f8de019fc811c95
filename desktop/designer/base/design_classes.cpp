#include "desktop/designer/base/design_classes.h"

#include <algorithm>

#include "desktop/designer/base/design_utils.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

std::vector<TDesignClassInfo>& DesignClasses() {
    static std::vector<TDesignClassInfo> classes;
    return classes;
}

struct EditorEntry {
    const ClassInfo* componentClass;
    TComponentEditorFactory factory;
};

std::vector<EditorEntry>& Editors() {
    static std::vector<EditorEntry> editors;
    return editors;
}

std::vector<std::pair<const ClassInfo*, TDragOutlinePainter>>& OutlinePainters() {
    static std::vector<std::pair<const ClassInfo*, TDragOutlinePainter>> painters;
    return painters;
}

std::vector<TPropExtInfo>& PropInfo(TPropInfoKind kind) {
    static std::vector<TPropExtInfo> lists[3];
    return lists[static_cast<int>(kind)];
}

const char* const kUnknownKind = "(неизвестно)"_cp;

const char* const kActionTexts[] = {
    "",
    "Установить значение"_cp,
    "Установить текущее значение"_cp,
    "Установить значение \"Отмечено\""_cp,
    "Установить значение \"Не отмечено\""_cp,
    "Установить/сбросить статус"_cp,
    "Перейти на мнемосхему"_cp,
    "Показать мнемосхему в плавающем окне"_cp,
    "Показать мнемосхему в диалоговом окне"_cp,
    "Закрыть текущее окно мнемосхемы"_cp,
    "Диалог ввода пароля"_cp,
    "Войти в систему"_cp,
    "Выйти из системы"_cp,
    "Диалог подтверждения действия"_cp,
    "Условие доступности"_cp,
    "Условие нажатого состояния"_cp,
    "Условие отмеченного состояния"_cp,
    "Текущее значение"_cp,
    "Текущее значение"_cp,
    "Текущее значение"_cp,
    "Минимальное значение"_cp,
    "Максимальное значение"_cp,
    "Показать контекстное меню"_cp,
    "Печать текущей мнемосхемы"_cp,
    "Завершить работу"_cp,
    "Запустить программу"_cp,
    "Открыть файл"_cp,
    "Условие воспроизведения"_cp,
    "Условие запуска"_cp,
};

const char* const kEventTexts[] = {
    "Щелчок"_cp,
    "Щелчок"_cp,
    "Нажатие кнопки мыши"_cp,
    "Отжатие кнопки мыши"_cp,
    "",
    "Нажатие"_cp,
    "Отжатие"_cp,
    "",
    "",
    "",
    "",
    "",
    "",
    "Изменение значения"_cp,
    "Установка отметки"_cp,
    "Снятие отметки"_cp,
    "",
    "Нажатие ВВОД"_cp,
    "Действие начато"_cp,
    "Действие закончено"_cp,
};

template <std::size_t N>
std::string KindText(const char* const (&texts)[N], int kind) {
    return kind >= 0 && kind < static_cast<int>(N) ? texts[kind] : kUnknownKind;
}

}  // namespace

VELMORA_DESCRIBE(TCustomVelDesignField) {}
VELMORA_DESCRIBE(TCustomVelSelectionDot) {}
VELMORA_DESCRIBE(TCustomComponentContainer) {}

void RegisterDesignClassInfo(const ClassInfo& componentClass, std::string_view namePrefix, std::string_view caption) {
    const int index = IndexOfDesignClass(componentClass);
    if (index >= 0) {
        DesignClasses()[index].namePrefix = namePrefix;
        DesignClasses()[index].caption = caption;
        return;
    }
    DesignClasses().push_back({&componentClass, std::string{namePrefix}, std::string{caption}});
}

void RegisterElementClass(const ClassInfo& componentClass, std::string_view namePrefix, std::string_view caption) {
    if (componentClass.CanCreate()) RegisterClass(componentClass);
    RegisterDesignClassInfo(componentClass, namePrefix, caption);
}

const std::vector<TDesignClassInfo>& GetDesignClassList() {
    return DesignClasses();
}

int IndexOfDesignClass(const ClassInfo& componentClass) {
    const auto& classes = DesignClasses();
    for (int i = 0; i < static_cast<int>(classes.size()); ++i) {
        if (classes[i].componentClass == &componentClass) return i;
    }
    return -1;
}

std::string GetDefaultNamePrefix() {
    return std::string{kDefaultNamePrefix};
}

std::string GetClassNamePrefix(const ClassInfo& componentClass) {
    const int index = IndexOfDesignClass(componentClass);
    return index >= 0 ? DesignClasses()[index].namePrefix : GetDefaultNamePrefix();
}

std::string GetClassCaptionDef(const ClassInfo& componentClass, std::string_view fallback) {
    const int index = IndexOfDesignClass(componentClass);
    return index >= 0 ? DesignClasses()[index].caption : std::string{fallback};
}

std::string GetClassCaption(const ClassInfo& componentClass) {
    return GetClassCaptionDef(componentClass, {});
}

void ClearDesignClassList() {
    DesignClasses().clear();
}

std::string MakeUniqueName(TStringList& names, std::string_view prefix, const TStringList* otherNames) {
    for (int number = 1;; ++number) {
        std::string name = Format("%s%d", prefix, number);
        if (names.IndexOf(name) >= 0 || (otherNames != nullptr && otherNames->IndexOf(name) >= 0)) continue;
        names.Add(name);
        return name;
    }
}

void RegisterComponentEditorClass(const ClassInfo& componentClass, TComponentEditorFactory factory) {
    Editors().insert(Editors().begin(), {&componentClass, std::move(factory)});
}

TComponentEditorFactory FindComponentEditor(const TComponent& component) {
    const ClassInfo* chosen = &TPersistent::StaticClass();
    TComponentEditorFactory factory;
    for (const EditorEntry& entry : Editors()) {
        if (!component.Class().InheritsFrom(*entry.componentClass)) continue;
        if (entry.componentClass != chosen && entry.componentClass->InheritsFrom(*chosen)) {
            chosen = entry.componentClass;
            factory = entry.factory;
        }
    }
    return factory;
}

void RegisterDragOutlinePainter(const ClassInfo& componentClass, TDragOutlinePainter painter) {
    for (auto& [registered, existing] : OutlinePainters()) {
        if (registered != &componentClass) continue;
        existing = std::move(painter);
        return;
    }
    OutlinePainters().emplace_back(&componentClass, std::move(painter));
}

TDragOutlinePainter GetDragOutlinePainter(const ClassInfo& componentClass) {
    for (const auto& [registered, painter] : OutlinePainters()) {
        if (registered == &componentClass && painter) return painter;
    }
    return DefaultDragOutline;
}

void DefaultDragOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface) {
    const TRect bounds = element.BoundsRect();
    const TPoint origin = element.Parent() != nullptr ? element.Parent()->MapTo(surface, {}) : TPoint{};
    const TRect outline = bounds.Moved(origin).Moved(dx, dy);
    if (!outline.Intersects(canvas.ClipRect())) return;
    canvas.Rectangle(outline.Inflated(-1));
}

void RegisterPropertyInfo(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType,
                          std::string_view category, std::string_view alias, std::string_view hint) {
    const std::pair<TPropInfoKind, std::string_view> texts[] = {
        {TPropInfoKind::Category, category}, {TPropInfoKind::Alias, alias}, {TPropInfoKind::Hint, hint}};
    for (const auto& [kind, text] : texts) {
        if (!text.empty()) {
            PropInfo(kind).push_back({&propType, &componentClass, std::string{propName}, std::string{text}});
        }
    }
}

const TPropExtInfo* FindPropExtInfo(TPropInfoKind kind, const ClassInfo* componentClass, std::string_view propName,
                                    const TypeInfo* propType) {
    const std::vector<TPropExtInfo>& list = PropInfo(kind);
    if (propType == nullptr || componentClass == nullptr || propName.empty() || list.empty()) return nullptr;
    const TPropExtInfo* candidate = nullptr;
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        if (entry->propType != propType || !EqualsNoCase(entry->propName, propName)) continue;
        if (entry->componentClass == componentClass) return &*entry;
        if (!componentClass->InheritsFrom(*entry->componentClass)) continue;
        if (candidate == nullptr || candidate->componentClass->InheritsFrom(*entry->componentClass)) {
            candidate = &*entry;
        }
    }
    return candidate;
}

const TPropExtInfo* FindPropAlias(const ClassInfo* componentClass, std::string_view propName,
                                  const TypeInfo* propType) {
    return FindPropExtInfo(TPropInfoKind::Alias, componentClass, propName, propType);
}

const TPropExtInfo* FindPropCategory(const ClassInfo* componentClass, std::string_view propName,
                                     const TypeInfo* propType) {
    return FindPropExtInfo(TPropInfoKind::Category, componentClass, propName, propType);
}

const TPropExtInfo* FindPropHint(const ClassInfo* componentClass, std::string_view propName, const TypeInfo* propType) {
    return FindPropExtInfo(TPropInfoKind::Hint, componentClass, propName, propType);
}

namespace {

std::string PropText(TPropInfoKind kind, const ClassInfo& componentClass, std::string_view propName,
                     const TypeInfo& propType) {
    const TPropExtInfo* const info = FindPropExtInfo(kind, &componentClass, propName, &propType);
    return info != nullptr ? info->text : std::string{};
}

}  // namespace

std::string GetPropAlias(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType) {
    return PropText(TPropInfoKind::Alias, componentClass, propName, propType);
}

std::string GetPropCategory(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType) {
    return PropText(TPropInfoKind::Category, componentClass, propName, propType);
}

std::string GetPropHint(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType) {
    return PropText(TPropInfoKind::Hint, componentClass, propName, propType);
}

void ClearPropertyInfo() {
    for (const TPropInfoKind kind : {TPropInfoKind::Category, TPropInfoKind::Alias, TPropInfoKind::Hint}) {
        PropInfo(kind).clear();
    }
}

std::string DefaultPropCategory() {
    return "Прочие"_cp;
}

std::string ActionTypeToText(int kind) {
    return KindText(kActionTexts, kind);
}

std::string EventTypeToText(int kind) {
    return KindText(kEventTexts, kind);
}

}  // namespace velmora
