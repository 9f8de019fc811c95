// Takes a surface's keys to its designer, its active control and then, as dialog keys and accelerators, to all its
// controls. What none of them uses goes back to the window.
#pragma once

#include "platform/controls/control.h"

namespace velmora {

class IDesignInput;

class KeyRouter {
public:
    explicit KeyRouter(TSurface& surface) : surface_{surface} {}

    // `character` is what the key types, or 0; a control may change it. True when the key is used up.
    bool Press(TKeyEvent event, char& character);
    bool Release(TKeyEvent event);

    // Also for keys that were pressed elsewhere on the window.
    bool OfferDialogKey(const TKeyEvent& event);
    bool OfferAccelerator(char character);

private:
    TWinControl& Receiver() const;
    IDesignInput* Designer() const;
    bool Offer(TControl& control, const std::function<bool(TControl&)>& takes);
    bool Type(TWinControl& receiver, const TKeyEvent& event, char& character);

    TSurface& surface_;
};

}  // namespace velmora
