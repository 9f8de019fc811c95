// The strip of commands at the top of an event grid. The base only loads the pictures and shows the strip while
// the grid has the focus (always in the designer); the grids of schemes add the buttons. The grid makes it as a
// sub-component, so its one stored property travels inside the grid's stored text.
#pragma once

#include "platform/controls/stock/tool_bar.h"

namespace velmora {

class TEventGrid;

// The pictures the strip holds, by their place in it.
enum EventToolbarPicture : int {
    kEventRefreshPicture = 18,
    kEventLockPicture = 19,
    kEventFilterPicture = 22,
    kEventAllPicture = 23,
    kEventAlarmsPicture = 24,
    kEventUnackedPicture = 25,
    kEventAckPicture = 26,
    kEventDatePicture = 27,
    kEventStartPicture = 28,
    kEventBackPicture = 29,
    kEventForwardPicture = 32,
    kEventEndPicture = 33,
};

// The 36 pictures of the strip, 16 pixels square.
TBitmap EventToolbarPictures();

class TEventGridToolbar : public TToolBar {
    VELMORA_CLASS(TEventGridToolbar, TToolBar)

    TEventGridToolbar();
    ~TEventGridToolbar() override;

    bool AutoHide() const { return autoHide_; }
    void SetAutoHide(bool autoHide);
    // Its parent, when that is an event grid.
    TEventGrid* Grid() const;
    void UpdateActions() override;

protected:
    void Init() override;
    void Loaded() override;
    // Here the pictures; what derives calls it first and then adds its items.
    virtual void InitToolbar();

private:
    std::unique_ptr<TImageList> images_;
    bool autoHide_ = true;
};

}  // namespace velmora
