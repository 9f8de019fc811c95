#include "desktop/designer/model/change_component.h"

#include "platform/components/class_builder.h"
#include "platform/components/filer.h"

namespace velmora {

VELMORA_DESCRIBE(TChangePersistent) {}

void TChangePersistent::EndUpdate() {
    if (state_.EndUpdate()) Changed();
}

void TChangePersistent::SetChanged(bool value) {
    if (state_.SetChanged(value)) Changed();
}

VELMORA_DESCRIBE(TChangeComponent) {}

void TChangeComponent::EndUpdate() {
    if (state_.EndUpdate()) ChangedUnlessDestroying();
}

void TChangeComponent::SetChanged(bool value) {
    if (state_.SetChanged(value)) ChangedUnlessDestroying();
}

void TChangeComponent::Changed() {
    const Pin pin{*this};
    Fire(OnChange, *this);
    if (auto* const owner = dynamic_cast<TChangeComponent*>(Owner())) owner->SetChanged(true);
}

void TChangeComponent::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    if (!IsStoringAllProperties()) return;
    // An undo snapshot must be able to move the component back to (0, 0).
    const TDesignPosition position = DesignPosition();
    const auto writeLeft = [&] { return TValueNode::Integer(position.left); };
    const auto writeTop = [&] { return TValueNode::Integer(position.top); };
    filer.DefineProperty("Left", nullptr, writeLeft, true);
    filer.DefineProperty("Top", nullptr, writeTop, true);
}

void TChangeComponent::ChangedUnlessDestroying() {
    if (IsDestroying()) return;
    const Pin pin{*this};  // an override of Changed goes on after the handlers
    Changed();
}

}  // namespace velmora
