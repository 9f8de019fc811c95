#include "desktop/designer/editor/component_editor.h"

#include <algorithm>

#include "platform/base/format.h"

namespace velmora {

TVelComponentEditor::TVelComponentEditor(TComponent* component, IVelDesigner* designer)
    : component_{component}, designer_{designer} {
    if (component != nullptr) components_.push_back(component);
}

std::unique_ptr<TVelComponentEditor> TVelComponentEditor::Create(TComponent& component, IVelDesigner* designer) {
    if (const TComponentEditorFactory factory = FindComponentEditor(component)) return factory(component, designer);
    return MakeComponentEditor<TVelComponentEditor>(component, designer);
}

void TVelComponentEditor::Edit() {
    if (defaultVerb_ != -1) ExecuteVerb(defaultVerb_);
}

void TVelComponentEditor::ExecuteVerb(int index) {
    if (!InRange(index)) return;
    // A copy: the handler may change the verbs.
    const std::function<void()> handler = verbs_[static_cast<std::size_t>(index)].onExecute;
    if (handler) handler();
}

std::string TVelComponentEditor::GetVerb(int index) {
    return InRange(index) ? verbs_[static_cast<std::size_t>(index)].caption : std::string{};
}

void TVelComponentEditor::PrepareItem(int index, TMenuItem& item) {
    if (!InRange(index)) return;
    item.hint = verbs_[static_cast<std::size_t>(index)].hint;
    item.enabled = designer_ == nullptr || !designer_->IsSourceReadOnly();
    item.checked = false;
}

TComponent* TVelComponentEditor::GetComponents(int index) const {
    if (index < 0 || index >= GetComponentCount())
        throw EListError{Format("Недопустимый индекс компонента (%d)."_cp, index)};
    return components_[static_cast<std::size_t>(index)];
}

void TVelComponentEditor::AddComponent(TComponent& component) {
    if (component_ == nullptr || std::ranges::find(components_, &component) != components_.end()) return;
    components_.push_back(&component);
}

void TVelComponentEditor::Modified() {
    if (designer_ != nullptr) designer_->Modified();
}

int TVelComponentEditor::AddVerb(std::string_view caption, std::string_view hint, TElementParamKinds kind,
                                 std::function<void()> onExecute, std::uint8_t state) {
    verbs_.push_back({.kind = kind,
                      .state = state,
                      .caption = std::string{caption.substr(0, kTextLimit)},
                      .hint = std::string{hint.substr(0, kTextLimit)},
                      .onExecute = std::move(onExecute)});
    return GetVerbCount() - 1;
}

const TComponentEditorVerb& TVelComponentEditor::GetVerbInfo(int index) const {
    if (!InRange(index)) throw EListError{Format("List index out of bounds (%d)", index)};
    return verbs_[static_cast<std::size_t>(index)];
}

void TVelComponentEditor::ApplyParam(const std::any& value, TElementParamKinds kind) {
    std::unique_ptr<TVelDesignerUndoData> undo;
    if (designer_ != nullptr) undo = designer_->MakeChangeUndoData(components_);
    for (TComponent* const component : components_) {
        if (auto* const params = ToolOf<IVelParamsTool>(component)) params->SetParam(value, kind);
    }
    if (designer_ != nullptr && undo) designer_->StoreUndoData(*undo);
    Modified();
}

TMenuItems TVelComponentEditor::MakeMenuItems(const std::function<void(int index)>& onClick) {
    TMenuItems items;
    for (int i = 0; i < GetVerbCount(); ++i) {
        const TComponentEditorVerb& verb = verbs_[static_cast<std::size_t>(i)];
        if (verb.state == kSeparatorState && verb.caption == "-") {
            items.push_back(TMenuItem::Separator());
            continue;
        }
        TMenuItem item{.caption = verb.caption, .onClick = [onClick, i] { onClick(i); }};
        PrepareItem(i, item);
        if (item.visible) items.push_back(std::move(item));
    }
    return items;
}

}  // namespace velmora
