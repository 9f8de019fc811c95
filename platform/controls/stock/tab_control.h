// A row of tabs above a pane, or with MultiLine as many rows as they need. It has no pages of its own:
// a descendant shows what belongs to the selected tab in Change. Its tabs take clicks in design mode too.
#pragma once

#include "platform/base/string_list.h"
#include "platform/controls/win_control.h"

namespace velmora {

class TCustomTabControl : public TCustomControl {
    VELMORA_CLASS(TCustomTabControl, TCustomControl)

    TNotifyEvent OnChange;

    // The captions, each with an object of the caller's.
    TStringList& Tabs() { return tabs_; }
    // -1 for none. Setting it calls neither CanChange nor Change; SelectTab, which is what the user does, calls both.
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    void SelectTab(int index);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool multiLine);

    int RowCount() const { return rowCount_; }
    TRect TabRect(int index) const;
    int IndexOfTabAt(TPoint point) const;
    // The inside of the pane.
    TRect DisplayRect() const;

    bool DesignHitTest(TPoint point) override;

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void AdjustClientRect(TRect& rect) override;
    void FontChanged() override;
    void FocusChanged(bool /*focused*/) override { Invalidate(); }
    void MouseDown(const TMouseEvent& event) override;
    TKeyWishes WantedKeys() const override { return {TKeyWish::Arrows}; }
    void KeyDown(TKeyEvent& event) override;
    bool DialogChar(char character) override;

    virtual bool CanChange() { return true; }
    virtual void Change() { Fire(OnChange, *this); }

private:
    struct TabPlace {
        int row = 0;
        int left = 0;
        int width = 0;
    };

    void TabsChanged();
    void PlaceTabs();
    void StretchRows();
    int RowHeight() const;
    TRect PaneRect() const;
    TRect ScrollerRect() const;
    void ScrollTabs(int firstShown);
    void PaintTab(TCanvas& canvas, int index);

    TStringList tabs_;
    std::vector<TabPlace> places_;
    int tabIndex_ = -1;
    int rowCount_ = 0;
    int firstShown_ = 0;  // of a single row that is too long
    bool multiLine_ = false;
};

}  // namespace velmora
