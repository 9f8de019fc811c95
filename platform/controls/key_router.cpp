#include "platform/controls/key_router.h"

#include "platform/controls/surface.h"

namespace velmora {
namespace {

using Pin = TComponent::Pin;

bool IsPlainTab(const TKeyEvent& event) {
    return event.key == TKey::Tab && !event.shift.Has(TShift::ssCtrl) && !event.shift.Has(TShift::ssAlt);
}

bool IsDialogKey(const TKeyEvent& event) {
    return event.key == TKey::Return || event.key == TKey::Escape;
}

}  // namespace

TWinControl& KeyRouter::Receiver() const {
    return surface_.ActiveControl() != nullptr ? *surface_.ActiveControl() : surface_;
}

// A live control on a design surface, such as an in-place editor, keeps its keys.
IDesignInput* KeyRouter::Designer() const {
    const TWinControl* const active = surface_.ActiveControl();
    return active == nullptr || active->IsDesigning() ? surface_.Designer() : nullptr;
}

bool KeyRouter::Press(TKeyEvent event, char& character) {
    const Pin pinSurface{surface_};
    surface_.CancelHint();
    if (Designer() != nullptr && Designer()->DesignKeyDown(event)) return true;

    TWinControl& receiver = Receiver();
    const Pin pin{receiver};
    const TKeyWishes wishes = receiver.WantedKeys();
    if (IsPlainTab(event) && !wishes.Has(TKeyWish::Tab)) {
        return surface_.SelectNext(&receiver, !event.shift.Has(TShift::ssShift), false);
    }
    if (!wishes.Has(TKeyWish::ReturnAndEscape) && OfferDialogKey(event)) return true;

    receiver.KeyDown(event);
    if (event.handled || receiver.IsDestroying()) return true;
    if (IsArrowKey(event.key) && !wishes.Has(TKeyWish::Arrows) && &receiver != &surface_) {
        return surface_.SelectNext(&receiver, event.key == TKey::Right || event.key == TKey::Down, true);
    }
    return character != 0 && Type(receiver, event, character);
}

bool KeyRouter::Type(TWinControl& receiver, const TKeyEvent& event, char& character) {
    if (event.shift.Has(TShift::ssAlt)) return !event.repeat && OfferAccelerator(character);
    receiver.KeyPress(character);
    return character == 0 || receiver.IsDestroying();
}

bool KeyRouter::Release(TKeyEvent event) {
    const Pin pinSurface{surface_};
    if (Designer() != nullptr && Designer()->DesignKeyUp(event)) return true;
    TWinControl& receiver = Receiver();
    const Pin pin{receiver};
    receiver.KeyUp(event);
    return event.handled;
}

bool KeyRouter::OfferDialogKey(const TKeyEvent& event) {
    if (!IsDialogKey(event) || event.repeat) return false;
    return Offer(surface_, [&](TControl& control) { return control.DialogKey(event); });
}

bool KeyRouter::OfferAccelerator(char character) {
    return Offer(surface_, [&](TControl& control) { return control.DialogChar(character); });
}

bool KeyRouter::Offer(TControl& control, const std::function<bool(TControl&)>& takes) {
    if (!control.Visible() || !control.Enabled() || control.IsDesigning()) return false;
    const Pin pin{control};
    if (takes(control) || control.IsDestroying()) return true;
    const TWinControl* const container = control.AsWinControl();
    for (int i = 0; container != nullptr && i < container->ControlCount(); ++i) {
        if (Offer(*container->Controls()[i], takes)) return true;
    }
    return false;
}

}  // namespace velmora
