// The editor of a selected component: its verbs (the commands of its context menu), its default action and its
// parameters dialog. The designer makes one whenever it needs them and frees it afterwards; it talks to the
// designer only through IVelDesigner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_tools.h"
#include "platform/controls/popup_menu.h"

namespace velmora {

struct TComponentEditorVerb {
    TElementParamKinds kind = 0;  // 0 for a command that is no parameter
    std::uint8_t state = 0;       // the concrete editor's; separators are added with 1
    std::string caption;
    std::string hint;
    std::function<void()> onExecute;  // none: the verb does nothing
};

class TVelComponentEditor {
public:
    static constexpr std::size_t kTextLimit = 255;
    static constexpr std::uint8_t kSeparatorState = 1;

    TVelComponentEditor(TComponent* component, IVelDesigner* designer);
    virtual ~TVelComponentEditor() = default;
    TVelComponentEditor(const TVelComponentEditor&) = delete;
    TVelComponentEditor& operator=(const TVelComponentEditor&) = delete;

    // The editor of the component's class, else the plain one.
    static std::unique_ptr<TVelComponentEditor> Create(TComponent& component, IVelDesigner* designer);

    virtual bool HasParamsDialog() { return false; }
    virtual void Edit();
    virtual void ShowParamsDialog() {}
    virtual void ExecuteVerb(int index);
    virtual std::string GetVerb(int index);
    // Hint, enabled unless the source is read-only, unchecked; descendants adjust the rest.
    virtual void PrepareItem(int index, TMenuItem& item);

    TComponent* GetComponent() const { return component_; }
    int GetComponentCount() const { return static_cast<int>(components_.size()); }
    // Throws "Недопустимый индекс компонента (%d)." outside the list.
    TComponent* GetComponents(int index) const;
    const TComponentSelection& Components() const { return components_; }
    // A further selected component of the same class; ignored without a component or when it is listed.
    void AddComponent(TComponent& component);
    IVelDesigner* GetDesigner() const { return designer_; }
    void Modified();

    int GetVerbCount() const { return static_cast<int>(verbs_.size()); }
    int AddVerb(std::string_view caption, std::string_view hint, TElementParamKinds kind,
                std::function<void()> onExecute, std::uint8_t state = 0);
    void ClearVerbs() { verbs_.clear(); }
    // Throws "List index out of bounds (%d)" outside the verbs.
    const TComponentEditorVerb& GetVerbInfo(int index) const;
    int DefaultVerb() const { return defaultVerb_; }
    void SetDefaultVerb(int index) { defaultVerb_ = index; }

    // One undo step around IVelParamsTool::SetParam of every listed component that offers it.
    void ApplyParam(const std::any& value, TElementParamKinds kind);

    // The verbs as prepared menu items; a click hands the verb's index to `onClick`.
    TMenuItems MakeMenuItems(const std::function<void(int index)>& onClick);

    // Fills the verbs; every maker of an editor calls it once after construction.
    void Init() { InitVerbs(); }

protected:
    virtual void InitVerbs() {}

private:
    bool InRange(int index) const { return index >= 0 && index < GetVerbCount(); }

    TComponent* component_;
    IVelDesigner* designer_;
    TComponentSelection components_;
    std::vector<TComponentEditorVerb> verbs_;
    int defaultVerb_ = -1;
};

// Makes an editor of that class and fills its verbs.
template <std::derived_from<TVelComponentEditor> Editor>
std::unique_ptr<TVelComponentEditor> MakeComponentEditor(TComponent& component, IVelDesigner* designer) {
    auto editor = std::make_unique<Editor>(&component, designer);
    editor->Init();
    return editor;
}

}  // namespace velmora
