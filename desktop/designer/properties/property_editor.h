// One row of the object inspector: the editor of one published property of one or several objects at once. It turns
// the value into text and typed text back into the value, each change one undo step of the designer. The registry
// picks the editor class of a property; GetComponentProperties builds the rows that all given objects share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/base/design_classes.h"
#include "platform/components/property.h"

namespace velmora {

class TCanvas;

// What a row offers: the inspector reads these to choose its in-place controls.
using TPropertyAttributes = std::uint16_t;
inline constexpr TPropertyAttributes attrValueList = 1 << 0;      // a drop-down list of GetValues
inline constexpr TPropertyAttributes attrSubProperties = 1 << 1;  // child rows of GetProperties
inline constexpr TPropertyAttributes attrDialog = 1 << 2;         // an ellipsis button that runs Edit
inline constexpr TPropertyAttributes attrMultiSelect = 1 << 3;    // shown when several objects are selected
inline constexpr TPropertyAttributes attrSortList = 1 << 5;
inline constexpr TPropertyAttributes attrReadOnly = 1 << 6;  // the text can't be typed
inline constexpr TPropertyAttributes attrNoReader = 1 << 7;  // set by the base class, read by nobody
inline constexpr TPropertyAttributes attrDisplayReadOnly = 1 << 12;

// What an editor may ask of the inspector that shows it.
class TVelPropertyEditor;

class IPropertyInspector {
public:
    virtual ~IPropertyInspector() = default;
    // After a change that alters the set of rows: rebuild soon, keeping the current row.
    virtual void PostRebuildKeepPath() = 0;
    virtual void SetRebuildLock(bool locked) = 0;
    // The undo step taken before an editor of this inspector writes in place: the designer's selection, unless the
    // inspector shows objects that the selection's stored text leaves out.
    virtual std::unique_ptr<TVelDesignerUndoData> MakeWriteUndoData(IVelDesigner& designer,
                                                                    const TVelPropertyEditor& /*editor*/) {
        return designer.MakeSelectionUndoData();
    }
};

using TPropertyEditorProc = std::function<void(std::unique_ptr<TVelPropertyEditor> editor)>;

// An editor class: its identity is the address of its descriptor.
struct TPropertyEditorClass {
    std::string_view name;
    std::unique_ptr<TVelPropertyEditor> (*make)(IVelDesigner* designer, int count);
};

template <class Editor>
const TPropertyEditorClass& EditorClassOf() {
    static const TPropertyEditorClass editorClass{
        Editor::kClassName, [](IVelDesigner* designer, int count) -> std::unique_ptr<TVelPropertyEditor> {
            return std::make_unique<Editor>(designer, count);
        }};
    return editorClass;
}

struct TPropEntry {
    TPersistent* instance = nullptr;
    const PropertyInfo* property = nullptr;
};

class TVelPropertyEditor {
public:
    static constexpr std::string_view kClassName = "TVelPropertyEditor";
    static constexpr int kEditLimit = 2047;

    TVelPropertyEditor(IVelDesigner* designer, int count);
    virtual ~TVelPropertyEditor() = default;
    TVelPropertyEditor(const TVelPropertyEditor&) = delete;
    TVelPropertyEditor& operator=(const TVelPropertyEditor&) = delete;

    // The inspector shows rows whose value is not the default in bold.
    virtual bool IsDefaultValue();
    virtual void Activate() {}
    virtual bool AllEqual() { return Count() == 1; }
    virtual bool IsWritable();
    // Steps to the next allowed value: so a double click walks through them.
    virtual void Edit();
    virtual TPropertyAttributes GetAttributes();
    virtual int GetEditLimit() { return kEditLimit; }
    virtual std::string GetName() const;
    virtual void GetProperties(const TPropertyEditorProc& /*proc*/) {}
    virtual void Initialize();
    virtual std::string GetValue();
    virtual void GetValues(const std::function<void(const std::string&)>& /*proc*/) {}
    virtual void Prepare() {}
    // The row of the text in the drop-down list, when the editor can tell.
    virtual bool GetValueImageIndex(std::string_view /*text*/, int& index) {
        index = -1;
        return false;
    }
    virtual void DrawValueText(std::string_view value, TCanvas& canvas, const TRect& rect, bool selected);
    virtual void MeasureValueWidth(std::string_view /*value*/, TCanvas& /*canvas*/, int& /*width*/) {}
    virtual void SetInspectorLock(bool /*locked*/) {}
    virtual void DrawValue(TCanvas& canvas, const TRect& rect, bool selected);
    virtual void ValueChanged() {}
    virtual void SetValue(std::string_view /*text*/) {}

    // Entries.
    int Count() const { return static_cast<int>(entries_.size()); }
    void SetPropEntry(int index, TPersistent& instance, const PropertyInfo& property);
    const std::vector<TPropEntry>& Entries() const { return entries_; }
    TPersistent* GetComponent(int index) const;
    const PropertyInfo* GetPropInfo() const { return entries_.empty() ? nullptr : entries_.front().property; }
    const TypeInfo& GetPropType() const { return GetPropInfo()->Type(); }
    IVelDesigner* Designer() const { return designer_; }
    IPropertyInspector* Inspector() const { return inspector_; }
    void SetInspector(IPropertyInspector* inspector) { inspector_ = inspector; }
    const std::string& Category() const { return category_; }
    std::string GetCategory() const { return category_; }
    const std::string& Alias() const { return alias_; }
    const std::string& Hint() const { return hint_; }

    // Values.
    std::int64_t GetOrdValue() const { return GetOrdValueAt(0); }
    std::int64_t GetOrdValueAt(int index) const;
    double GetFloatValue() const { return GetFloatValueAt(0); }
    double GetFloatValueAt(int index) const;
    std::string GetStrValue() const { return GetStrValueAt(0); }
    std::string GetStrValueAt(int index) const;
    TObject* GetObjectValueAt(int index) const;
    // Each writes every instance, then reports the change.
    void SetOrdValue(std::int64_t value);
    void SetFloatValue(double value);
    void SetStrValue(std::string_view value);
    void SetObjectValue(TObject* value);
    void Modified();
    // The value, when all instances agree; else empty.
    std::string GetVisualValue();
    // False for a property whose value can't be read now; such rows are left out.
    bool ValueAvailable();

    void InitAlias();
    void InitCategory();
    void InitHint();

protected:
    // The undo step around a change made from text: a failure leaves the value and the journal as they were, and
    // is raised again with the property's name.
    void GuardedWrite(const std::function<void()>& write, const std::function<void()>& beforeStore = {});
    [[noreturn]] void RaiseWrapped(const std::exception& error) const;

private:
    IVelDesigner* designer_;
    IPropertyInspector* inspector_ = nullptr;
    std::vector<TPropEntry> entries_;
    std::string category_;
    std::string alias_;
    std::string hint_;
};

// The registry: the newest registration is met first. Without a component class the name is not kept. A null
// editor class hides the property.
void RegisterPropertyEditorClass(const TypeInfo& propertyType, const ClassInfo* componentClass,
                                 std::string_view propertyName, const TPropertyEditorClass* editorClass);
// Whether an editor, or a hiding, is registered for exactly that class.
bool HasOwnPropertyEditor(const TypeInfo& propertyType, const ClassInfo& componentClass, std::string_view propertyName);
// Nothing when the class publishes no such property.
void HideProperty(const ClassInfo& componentClass, std::string_view propertyName);
const TPropertyEditorClass* GetEditorClass(const PropertyInfo& property, const TPersistent& instance);
void FreePropertyEditorRegistry();

// The published properties of one object's class, sorted by name.
class TPropInfoList {
public:
    explicit TPropInfoList(const TPersistent& instance);
    int Count() const { return static_cast<int>(items_.size()); }
    const PropertyInfo& Items(int index) const { return *items_[static_cast<std::size_t>(index)]; }
    void Delete(int index) { items_.erase(items_.begin() + index); }
    // Keeps the entries that the other list has too: the same type and a name equal but for letter case.
    void Intersect(const TPropInfoList& other);
    bool Contains(const PropertyInfo& property) const;

private:
    std::vector<const PropertyInfo*> items_;
};

// The rows of the properties that all objects share, sorted by display name; the callback takes each.
void GetComponentProperties(std::span<TPersistent* const> objects, IVelDesigner* designer,
                            const TPropertyEditorProc& proc, IPropertyInspector* inspector = nullptr);

// Where the designer keeps its own files, such as the custom colours of the colour dialog.
void SetDesignerSettingsFolder(const std::filesystem::path& folder);
std::filesystem::path DesignerSettingsFolder();
// The names of the installed screen fonts; the user interface installs the source.
void SetScreenFontNamesSource(std::function<std::vector<std::string>()> source);
std::vector<std::string> ScreenFontNames();

}  // namespace velmora
