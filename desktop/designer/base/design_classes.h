// The designer as everything else sees it (IVelDesigner), the abstract bases of what lies on a design surface besides
// elements, and the process-wide registries filled at start-up: element classes with their name prefixes and
// captions, component editors, drag-outline painters and the aliases, categories and hints of properties.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/model/designer_undo_data.h"
#include "platform/base/collation.h"
#include "platform/controls/win_control.h"

namespace velmora {

class TCanvas;
class TStringList;

// What the designer and the property editors need of any design surface.
class TCustomVelDesignField : public TCustomControl {
    VELMORA_CLASS(TCustomVelDesignField, TCustomControl)

    virtual int GetBaseFontHeight() = 0;
    virtual double GetScale() = 0;
    virtual void SetScale(double value) = 0;
};

using TComponentSelection = std::vector<TComponent*>;

// What property and component editors, the inspector, the palette and the hosting editors may ask of a designer.
class IVelDesigner {
public:
    static constexpr std::string_view kIid = "{94BDE8A1-79BD-47BE-91C8-BD945F00EBAD}";
    virtual ~IVelDesigner() = default;

    // Of the form designer's contract, the part that is used.
    virtual void Modified() = 0;
    virtual TComponent* GetComponent(std::string_view name) = 0;
    virtual std::string GetComponentName(TComponent& component) = 0;
    virtual TComponent* CreateComponent(const ClassInfo& componentClass, TComponent* parent, const TRect& rect) = 0;
    virtual bool IsSourceReadOnly() = 0;
    virtual void EditComponent(TComponent& component) = 0;
    virtual void CopySelection() = 0;
    virtual void CutSelection() = 0;
    virtual bool CanPaste() = 0;
    virtual void PasteSelection() = 0;
    virtual void DeleteSelection() = 0;
    virtual void ClearSelection() = 0;
    virtual void NoSelection() = 0;
    virtual std::string UniqueName(std::string_view baseName) = 0;
    virtual TComponent* GetRoot() = 0;

    // `reason` is the host's, when it refuses.
    virtual bool CanDeleteComponent(TComponent& component, std::string& reason) = 0;
    virtual void UpdateDots() = 0;
    virtual TPoint GetLastMousePos() = 0;
    // The keys and mouse buttons held down now.
    virtual TShiftState GetShiftState() = 0;
    virtual void DeleteElements(bool confirm) = 0;
    virtual void DeleteNodes(bool confirm) = 0;
    virtual bool IsRootSelected() = 0;
    virtual void DoComponentEvent(TComponent& component, int code) = 0;
    virtual TComponent* FindComponentByClass(const ClassInfo& componentClass) = 0;
    virtual TControl* GetControl(TComponent* component) = 0;
    virtual TCustomVelDesignField* GetDesignField() = 0;
    virtual const TComponentSelection* GetSelection() = 0;
    virtual void GetSelectionTo(TComponentSelection& list) = 0;
    virtual void ContinueLine() = 0;
    virtual bool CanContinueLine() = 0;
    virtual void InsertNodeAtContextPoint() = 0;
    virtual bool IsContextElementSelected() = 0;
    virtual int GetPopupKind() = 0;
    virtual TPoint GetPopupPoint() = 0;
    virtual void RestoreDocks(int mode) = 0;
    virtual void SelectComponent(TComponent* component) = 0;
    virtual void SetSelection(const TComponentSelection& list) = 0;
    virtual int GetSelectionCount() = 0;
    virtual void DoUndoEvent(TVelDesignerUndoData& data, int kind, bool stored) = 0;
    // An editor's undo step: make the data before the change, store it after the change succeeded.
    virtual std::unique_ptr<TVelDesignerUndoData> MakeSelectionUndoData() = 0;
    virtual std::unique_ptr<TVelDesignerUndoData> MakeChangeUndoData(const TComponentSelection& list) = 0;
    virtual std::unique_ptr<TVelDesignerUndoData> MakeInsertUndoData(TComponent& component) = 0;
    virtual void StoreUndoData(const TVelDesignerUndoData& data) = 0;
};

// Every operation neutral; the designer overrides them.
class TCustomVelDesigner : public IVelDesigner {
public:
    TComponent* Form() const { return form_; }
    void SetForm(TComponent* form) { form_ = form; }

    void Modified() override {}
    TComponent* GetComponent(std::string_view /*name*/) override { return nullptr; }
    std::string GetComponentName(TComponent& /*component*/) override { return {}; }
    TComponent* CreateComponent(const ClassInfo& /*componentClass*/, TComponent* /*parent*/,
                                const TRect& /*rect*/) override {
        return nullptr;
    }
    bool IsSourceReadOnly() override { return false; }
    void EditComponent(TComponent& /*component*/) override {}
    void CopySelection() override {}
    void CutSelection() override {}
    bool CanPaste() override { return false; }
    void PasteSelection() override {}
    void DeleteSelection() override {}
    void ClearSelection() override {}
    void NoSelection() override {}
    std::string UniqueName(std::string_view baseName) override { return std::string{baseName}; }
    TComponent* GetRoot() override { return nullptr; }

    bool CanDeleteComponent(TComponent& /*component*/, std::string& /*reason*/) override { return true; }
    void UpdateDots() override {}
    TPoint GetLastMousePos() override { return {}; }
    TShiftState GetShiftState() override { return {}; }
    void DeleteElements(bool /*confirm*/) override {}
    void DeleteNodes(bool /*confirm*/) override {}
    bool IsRootSelected() override { return true; }
    void DoComponentEvent(TComponent& /*component*/, int /*code*/) override {}
    TComponent* FindComponentByClass(const ClassInfo& /*componentClass*/) override { return nullptr; }
    TControl* GetControl(TComponent* /*component*/) override { return nullptr; }
    TCustomVelDesignField* GetDesignField() override { return nullptr; }
    const TComponentSelection* GetSelection() override { return nullptr; }
    void GetSelectionTo(TComponentSelection& /*list*/) override {}
    void ContinueLine() override {}
    bool CanContinueLine() override { return false; }
    void InsertNodeAtContextPoint() override {}
    bool IsContextElementSelected() override { return false; }
    int GetPopupKind() override { return 0; }
    TPoint GetPopupPoint() override { return {}; }
    void RestoreDocks(int /*mode*/) override {}
    void SelectComponent(TComponent* /*component*/) override {}
    void SetSelection(const TComponentSelection& /*list*/) override {}
    int GetSelectionCount() override { return 0; }
    void DoUndoEvent(TVelDesignerUndoData& /*data*/, int /*kind*/, bool /*stored*/) override {}
    std::unique_ptr<TVelDesignerUndoData> MakeSelectionUndoData() override { return nullptr; }
    std::unique_ptr<TVelDesignerUndoData> MakeChangeUndoData(const TComponentSelection& /*list*/) override {
        return nullptr;
    }
    std::unique_ptr<TVelDesignerUndoData> MakeInsertUndoData(TComponent& /*component*/) override { return nullptr; }
    void StoreUndoData(const TVelDesignerUndoData& /*data*/) override {}

    // Of the designer's own.
    virtual void CancelDrag() {}
    virtual bool HasEditableSelection() { return false; }
    virtual bool CanCopy() { return false; }
    virtual bool CanDelete() { return false; }
    virtual bool GetSelectionDesignFlag() { return false; }
    virtual bool CanCut() { return false; }
    virtual bool CanUndo() { return false; }
    virtual void DuplicateSelection() {}

private:
    TComponent* form_ = nullptr;
};

// The sizing marks of a selection: never hit, selected or stored by the designer.
class TCustomVelSelectionDot : public TCustomControl {
    VELMORA_CLASS(TCustomVelSelectionDot, TCustomControl)
};

// What stands for a non-visual component on the surface; the designer maps it to its component.
class TCustomComponentContainer : public TCustomControl {
    VELMORA_CLASS(TCustomComponentContainer, TCustomControl)

    virtual TComponent* Component() const = 0;
};

// Element classes.
struct TDesignClassInfo {
    const ClassInfo* componentClass = nullptr;
    std::string namePrefix;
    std::string caption;
};

inline constexpr std::string_view kDefaultNamePrefix = "Comp";

// A class registered again takes the new prefix and caption.
void RegisterDesignClassInfo(const ClassInfo& componentClass, std::string_view namePrefix, std::string_view caption);
// Makes the class creatable by its name in stored text too.
void RegisterElementClass(const ClassInfo& componentClass, std::string_view namePrefix, std::string_view caption);
const std::vector<TDesignClassInfo>& GetDesignClassList();
// Of the exact class: -1 for a class that only derives from a registered one.
int IndexOfDesignClass(const ClassInfo& componentClass);
std::string GetClassNamePrefix(const ClassInfo& componentClass);
std::string GetDefaultNamePrefix();
std::string GetClassCaptionDef(const ClassInfo& componentClass, std::string_view fallback);
std::string GetClassCaption(const ClassInfo& componentClass);
void ClearDesignClassList();

// The prefix and the first number that neither list has, letter case aside; it is added to `names`.
std::string MakeUniqueName(TStringList& names, std::string_view prefix, const TStringList* otherNames = nullptr);

// Component editors: the newest registration for the most specific class of the component wins.
class TVelComponentEditor;
using TComponentEditorFactory =
    std::function<std::unique_ptr<TVelComponentEditor>(TComponent& component, IVelDesigner* designer)>;
void RegisterComponentEditorClass(const ClassInfo& componentClass, TComponentEditorFactory factory);
// Null when no class of the component has an editor: the caller takes the plain editor then.
TComponentEditorFactory FindComponentEditor(const TComponent& component);

// Drag outlines: (canvas, dx, dy, element, surface). The lookup is by exact class.
using TDragOutlinePainter =
    std::function<void(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface)>;
void RegisterDragOutlinePainter(const ClassInfo& componentClass, TDragOutlinePainter painter);
TDragOutlinePainter GetDragOutlinePainter(const ClassInfo& componentClass);
// The element's bounds, mapped to the surface and moved by (dx, dy), 1 pixel in from each side.
void DefaultDragOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface);

// What the inspector shows of a property besides its name.
enum class TPropInfoKind { Category, Alias, Hint };
struct TPropExtInfo {
    const TypeInfo* propType = nullptr;
    const ClassInfo* componentClass = nullptr;
    std::string propName;
    std::string text;
};
// Each text that is not empty is registered: the category, the alias, the hint.
void RegisterPropertyInfo(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType,
                          std::string_view category, std::string_view alias, std::string_view hint);
// An entry for the exact class wins, the newest first; else the one for the most distant ancestor.
const TPropExtInfo* FindPropExtInfo(TPropInfoKind kind, const ClassInfo* componentClass, std::string_view propName,
                                    const TypeInfo* propType);
const TPropExtInfo* FindPropAlias(const ClassInfo* componentClass, std::string_view propName, const TypeInfo* propType);
const TPropExtInfo* FindPropCategory(const ClassInfo* componentClass, std::string_view propName,
                                     const TypeInfo* propType);
const TPropExtInfo* FindPropHint(const ClassInfo* componentClass, std::string_view propName, const TypeInfo* propType);
// The text found, or empty.
std::string GetPropAlias(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType);
std::string GetPropCategory(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType);
std::string GetPropHint(const ClassInfo& componentClass, std::string_view propName, const TypeInfo& propType);
void ClearPropertyInfo();
// The category of properties that name none.
std::string DefaultPropCategory();

// The inspector's rows in the order of their display names, letter case aside: negative, zero or positive. An editor
// gives its display name by GetName() and its registered category by GetCategory().
template <class Editor>
int ComparePropEditorNames(const Editor& a, const Editor& b) {
    return CompareText(a.GetName(), b.GetName());
}

template <class Editor>
struct TPropEditorGroup {
    std::string category;
    std::vector<Editor*> editors;  // in the order given
};

// The editors under their categories, those without one under DefaultPropCategory(); the groups sorted by name.
template <class Editor>
std::vector<TPropEditorGroup<Editor>> GroupPropEditorsByCategory(std::span<Editor* const> editors) {
    std::vector<TPropEditorGroup<Editor>> groups;
    for (Editor* const editor : editors) {
        std::string category{editor->GetCategory()};
        if (category.empty()) category = DefaultPropCategory();
        auto group = std::ranges::find_if(groups, [&](const auto& g) { return EqualsNoCase(g.category, category); });
        if (group == groups.end()) group = groups.insert(groups.end(), {std::move(category), {}});
        group->editors.push_back(editor);
    }
    std::ranges::stable_sort(groups,
                             [](const auto& a, const auto& b) { return CompareText(a.category, b.category) < 0; });
    return groups;
}

// Captions of action kinds and element event kinds; "(неизвестно)" for a value that has none.
std::string ActionTypeToText(int kind);
std::string EventTypeToText(int kind);

}  // namespace velmora
