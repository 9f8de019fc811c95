#include "platform/controls/control_helpers.h"

namespace velmora {

std::vector<TSavedAnchors> SaveControlAnchors(TComponent& form) {
    std::vector<TSavedAnchors> saved;
    for (TComponent* const component : form.Components()) {
        auto* const control = dynamic_cast<TControl*>(component);
        if (control == nullptr) continue;
        saved.push_back({control, control->Anchors()});
        control->SetAnchors({});
    }
    return saved;
}

void RestoreControlAnchors(const std::vector<TSavedAnchors>& saved) {
    for (const auto& [control, anchors] : saved) {
        if (control) control->SetAnchors(anchors);
    }
}

bool IsControlShowing(const TWinControl& control) {
    const bool parentVisible = control.Parent() != nullptr && control.Parent()->Visible();
    return control.HandleAllocated() && control.Visible() && (control.IsDesigning() || parentVisible);
}

}  // namespace velmora
