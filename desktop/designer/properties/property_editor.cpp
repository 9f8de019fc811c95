#include "desktop/designer/properties/property_editor.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/components/class_info.h"
#include "platform/components/component.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kUnknownValue = "(неизвестно)"_cp;

struct RegistryEntry {
    const TypeInfo* propertyType;
    const ClassInfo* componentClass;
    std::string propertyName;
    const TPropertyEditorClass* editorClass;
};

// Newest first.
std::vector<RegistryEntry>& Registry() {
    static std::vector<RegistryEntry> registry;
    return registry;
}

std::filesystem::path& SettingsFolder() {
    static std::filesystem::path folder;
    return folder;
}

std::function<std::vector<std::string>()>& FontNamesSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

}  // namespace

TVelPropertyEditor::TVelPropertyEditor(IVelDesigner* designer, int count)
    : designer_{designer}, entries_(static_cast<std::size_t>(std::max(count, 0))) {}

void TVelPropertyEditor::SetPropEntry(int index, TPersistent& instance, const PropertyInfo& property) {
    entries_.at(static_cast<std::size_t>(index)) = {&instance, &property};
}

TPersistent* TVelPropertyEditor::GetComponent(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].instance;
}

bool TVelPropertyEditor::IsDefaultValue() {
    if (entries_.empty() || GetPropInfo() == nullptr) return false;
    if (designer_ == nullptr) return true;
    if (!AllEqual()) return false;
    const TPropEntry& first = entries_.front();
    if (!first.property->IsStored(*first.instance)) return true;
    return first.property->IsDefault(*first.instance);
}

bool TVelPropertyEditor::IsWritable() {
    return GetPropInfo() != nullptr && GetPropInfo()->HasSetter();
}

void TVelPropertyEditor::Edit() {
    if (!IsWritable()) return;
    TStringList values;
    GetValues([&](const std::string& value) { values.Add(value); });
    if (values.Empty()) return;
    if ((GetAttributes() & attrSortList) != 0) {
        std::vector<std::string> lines = values.Lines();
        std::ranges::stable_sort(lines,
                                 [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
        values.SetLines(std::move(lines));
    }
    const int current = values.IndexOf(GetValue());
    SetValue(values[current < 0 || current + 1 >= values.Count() ? 0 : current + 1]);
}

TPropertyAttributes TVelPropertyEditor::GetAttributes() {
    if (IsWritable()) return attrMultiSelect | attrNoReader;
    return attrMultiSelect | attrReadOnly | attrNoReader | attrDisplayReadOnly;
}

std::string TVelPropertyEditor::GetName() const {
    if (!alias_.empty()) return alias_;
    return GetPropInfo() != nullptr ? std::string{GetPropInfo()->Name()} : std::string{};
}

void TVelPropertyEditor::Initialize() {
    InitAlias();
    InitCategory();
    InitHint();
}

void TVelPropertyEditor::InitAlias() {
    if (entries_.empty()) return;
    alias_ = GetPropAlias(entries_.front().instance->Class(), GetPropInfo()->Name(), GetPropType());
}

void TVelPropertyEditor::InitCategory() {
    if (entries_.empty()) return;
    category_ = GetPropCategory(entries_.front().instance->Class(), GetPropInfo()->Name(), GetPropType());
}

void TVelPropertyEditor::InitHint() {
    if (entries_.empty()) return;
    hint_ = GetPropHint(entries_.front().instance->Class(), GetPropInfo()->Name(), GetPropType());
}

std::string TVelPropertyEditor::GetValue() {
    return std::string{kUnknownValue};
}

void TVelPropertyEditor::DrawValueText(std::string_view value, TCanvas& canvas, const TRect& rect, bool /*selected*/) {
    const TCanvas::ClipScope clip{canvas};
    canvas.IntersectClip(rect);
    canvas.TextOut({rect.left + 1, rect.top + 1}, value);
}

void TVelPropertyEditor::DrawValue(TCanvas& canvas, const TRect& rect, bool selected) {
    DrawValueText(GetVisualValue(), canvas, rect, selected);
}

std::int64_t TVelPropertyEditor::GetOrdValueAt(int index) const {
    const TPropEntry& entry = entries_.at(static_cast<std::size_t>(index));
    return entry.property->GetOrdinal(*entry.instance);
}

double TVelPropertyEditor::GetFloatValueAt(int index) const {
    const TPropEntry& entry = entries_.at(static_cast<std::size_t>(index));
    return entry.property->GetFloat(*entry.instance);
}

std::string TVelPropertyEditor::GetStrValueAt(int index) const {
    const TPropEntry& entry = entries_.at(static_cast<std::size_t>(index));
    return entry.property->GetText(*entry.instance);
}

TObject* TVelPropertyEditor::GetObjectValueAt(int index) const {
    const TPropEntry& entry = entries_.at(static_cast<std::size_t>(index));
    return entry.property->GetObject(*entry.instance);
}

void TVelPropertyEditor::SetOrdValue(std::int64_t value) {
    for (const TPropEntry& entry : entries_) entry.property->SetOrdinal(*entry.instance, value);
    Modified();
}

void TVelPropertyEditor::SetFloatValue(double value) {
    for (const TPropEntry& entry : entries_) entry.property->SetFloat(*entry.instance, value);
    Modified();
}

void TVelPropertyEditor::SetStrValue(std::string_view value) {
    for (const TPropEntry& entry : entries_) {
        if (entry.property->HasSetter()) entry.property->SetValue(*entry.instance, std::string{value});
    }
    Modified();
}

void TVelPropertyEditor::SetObjectValue(TObject* value) {
    for (const TPropEntry& entry : entries_) entry.property->SetObject(*entry.instance, value);
    Modified();
}

void TVelPropertyEditor::Modified() {
    if (designer_ != nullptr) designer_->Modified();
}

std::string TVelPropertyEditor::GetVisualValue() {
    return AllEqual() ? GetValue() : std::string{};
}

bool TVelPropertyEditor::ValueAvailable() {
    auto* const component = dynamic_cast<TComponent*>(GetComponent(0));
    if (component == nullptr || !component->IsReading()) return true;
    try {
        static_cast<void>(GetValue());
        static_cast<void>(AllEqual());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TVelPropertyEditor::RaiseWrapped(const std::exception& error) const {
    throw EPropertyError{Format("Не удается установить значение свойства \"%s\" из-за следующей ошибки:\r\n\r\n%s."_cp,
                                GetName(), error.what())};
}

void TVelPropertyEditor::GuardedWrite(const std::function<void()>& write, const std::function<void()>& beforeStore) {
    try {
        std::unique_ptr<TVelDesignerUndoData> undo;
        if (designer_ != nullptr) {
            undo = inspector_ != nullptr ? inspector_->MakeWriteUndoData(*designer_, *this)
                                         : designer_->MakeSelectionUndoData();
        }
        write();
        if (beforeStore) beforeStore();
        if (undo) designer_->StoreUndoData(*undo);
    } catch (const std::exception& error) {
        RaiseWrapped(error);
    }
}

// Registry

void RegisterPropertyEditorClass(const TypeInfo& propertyType, const ClassInfo* componentClass,
                                 std::string_view propertyName, const TPropertyEditorClass* editorClass) {
    std::vector<RegistryEntry>& registry = Registry();
    registry.insert(
        registry.begin(),
        {&propertyType, componentClass,
         componentClass != nullptr ? std::string{propertyName.substr(0, 255)} : std::string{}, editorClass});
}

bool HasOwnPropertyEditor(const TypeInfo& propertyType, const ClassInfo& componentClass,
                          std::string_view propertyName) {
    return std::ranges::any_of(Registry(), [&](const RegistryEntry& entry) {
        return entry.propertyType == &propertyType && entry.componentClass == &componentClass &&
               entry.propertyName == propertyName;
    });
}

void HideProperty(const ClassInfo& componentClass, std::string_view propertyName) {
    if (const PropertyInfo* const property = componentClass.FindProperty(propertyName)) {
        RegisterPropertyEditorClass(property->Type(), &componentClass, property->Name(), nullptr);
    }
}

const TPropertyEditorClass* DefaultEditorClass(const TypeInfo& type);

const TPropertyEditorClass* GetEditorClass(const PropertyInfo& property, const TPersistent& instance) {
    const ClassInfo& own = instance.Class();
    const RegistryEntry* candidate = nullptr;
    for (const RegistryEntry& entry : Registry()) {
        if (entry.propertyType != &property.Type() || entry.propertyName != property.Name()) continue;
        if (entry.componentClass == &own) return entry.editorClass;
        if (entry.componentClass == nullptr || !own.InheritsFrom(*entry.componentClass)) continue;
        if (candidate == nullptr || entry.componentClass->InheritsFrom(*candidate->componentClass)) candidate = &entry;
    }
    if (candidate != nullptr) return candidate->editorClass;
    return DefaultEditorClass(property.Type());
}

void FreePropertyEditorRegistry() {
    Registry().clear();
}

// Property lists

TPropInfoList::TPropInfoList(const TPersistent& instance) {
    for (const PropertyInfo& property : instance.Class().Properties()) items_.push_back(&property);
    std::ranges::stable_sort(items_,
                             [](const PropertyInfo* a, const PropertyInfo* b) { return a->Name() < b->Name(); });
}

bool TPropInfoList::Contains(const PropertyInfo& property) const {
    return std::ranges::any_of(items_, [&](const PropertyInfo* item) {
        return &item->Type() == &property.Type() && EqualsNoCase(item->Name(), property.Name());
    });
}

void TPropInfoList::Intersect(const TPropInfoList& other) {
    for (int i = Count() - 1; i >= 0; --i) {
        if (!other.Contains(Items(i))) Delete(i);
    }
}

void GetComponentProperties(std::span<TPersistent* const> objects, IVelDesigner* designer,
                            const TPropertyEditorProc& proc, IPropertyInspector* inspector) {
    if (objects.empty()) return;
    TPersistent& first = *objects.front();
    TPropInfoList candidates{first};
    const bool several = objects.size() > 1;
    for (int i = candidates.Count() - 1; i >= 0; --i) {
        const PropertyInfo& property = candidates.Items(i);
        const TPropertyEditorClass* const editorClass = GetEditorClass(property, first);
        bool keep = editorClass != nullptr && (property.HasSetter() || property.Type().HoldsObject());
        if (keep) {
            const std::unique_ptr<TVelPropertyEditor> trial = editorClass->make(designer, 1);
            trial->SetPropEntry(0, first, property);
            trial->InitAlias();
            keep = !(several && (trial->GetAttributes() & attrMultiSelect) == 0) && trial->ValueAvailable();
        }
        if (!keep) candidates.Delete(i);
    }
    // One property list per class, not per object: a selection of thousands holds a few dozen classes.
    std::vector<const ClassInfo*> classes;
    std::vector<const TPersistent*> samples;  // an object of each class
    std::vector<TPropInfoList> lists;
    std::vector<std::size_t> listOf;
    listOf.reserve(objects.size());
    std::unordered_map<const ClassInfo*, std::size_t> indexOf;
    for (TPersistent* const object : objects) {
        const auto [known, added] = indexOf.try_emplace(&object->Class(), classes.size());
        listOf.push_back(known->second);
        if (!added) continue;
        classes.push_back(&object->Class());
        samples.push_back(object);
        lists.emplace_back(*object);
    }
    for (const TPropInfoList& list : lists) candidates.Intersect(list);
    for (TPropInfoList& list : lists) list.Intersect(candidates);

    std::vector<std::unique_ptr<TVelPropertyEditor>> editors;
    for (int i = 0; i < candidates.Count(); ++i) {
        const TPropertyEditorClass* const editorClass = GetEditorClass(lists.front().Items(i), first);
        if (editorClass == nullptr) continue;
        // Each other class is asked once whether it edits the property with the same editor class.
        bool keep = true;
        for (std::size_t c = 1; c < classes.size() && keep; ++c) {
            keep = GetEditorClass(lists[c].Items(i), *samples[c]) == editorClass;
        }
        if (!keep) continue;
        std::unique_ptr<TVelPropertyEditor> editor = editorClass->make(designer, static_cast<int>(objects.size()));
        for (std::size_t j = 0; j < objects.size(); ++j) {
            editor->SetPropEntry(static_cast<int>(j), *objects[j], lists[listOf[j]].Items(i));
        }
        if (!editor->ValueAvailable()) continue;
        editor->Initialize();
        editor->SetInspector(inspector);
        editors.push_back(std::move(editor));
    }
    std::ranges::stable_sort(editors,
                             [](const auto& a, const auto& b) { return CompareText(a->GetName(), b->GetName()) < 0; });
    for (std::unique_ptr<TVelPropertyEditor>& editor : editors) proc(std::move(editor));
}

void SetDesignerSettingsFolder(const std::filesystem::path& folder) {
    SettingsFolder() = folder;
}

std::filesystem::path DesignerSettingsFolder() {
    return SettingsFolder();
}

void SetScreenFontNamesSource(std::function<std::vector<std::string>()> source) {
    FontNamesSource() = std::move(source);
}

std::vector<std::string> ScreenFontNames() {
    return FontNamesSource() ? FontNamesSource()() : std::vector<std::string>{};
}

}  // namespace velmora
