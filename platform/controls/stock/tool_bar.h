// A bar at the top of its parent with buttons, drop-downs, separators, labels and edits. It takes as many rows as its
// items need. Its buttons never take the focus, and an edit gives it back after Enter or Escape.
#pragma once

#include <deque>

#include "platform/controls/graphics/image_list.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/stock/edit.h"

namespace velmora {

// What an item shows. The bar repaints an item only when this changes.
struct TToolState {
    std::string caption{};  // of a button or a label; the value of an edit
    std::string hint{};
    int imageIndex = TImageList::kNoImage;
    TColor colorBar = clNone;  // along the bottom of the picture
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    bool operator==(const TToolState&) const = default;
};

struct TToolItem {
    enum class Kind { Button, Separator, Label, Edit };
    static constexpr int kDefaultEditWidth = 64;

    Kind kind = Kind::Button;
    TToolState state{};
    std::function<void(TToolState& state)> onUpdate{};
    std::function<void()> onClick{};
    std::function<TMenuItems()> dropDown{};
    std::function<bool(std::string_view text)> onAccept{};  // false refuses the value
    int editWidth = kDefaultEditWidth;
};

class TToolBar : public TCustomControl {
    VELMORA_CLASS(TToolBar, TCustomControl)

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);

    // Returns the item's index.
    int Add(TToolItem item);
    int AddSeparator() { return Add({.kind = TToolItem::Kind::Separator}); }
    int ItemCount() const { return static_cast<int>(slots_.size()); }
    const TToolState& State(int index) const { return slots_.at(index).item.state; }
    void SetState(int index, const TToolState& state);
    // Empty for an item that is not shown; a separator shows only between two that are.
    const TRect& ItemRect(int index) const { return slots_.at(index).rect; }
    // Clicks a button or opens its drop-down, if it is enabled.
    void Activate(int index);

    // Runs every item's onUpdate.
    void UpdateActions() override;
    bool GetHint(THintInfo& info) override;

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void AlignControls(TRect& rect) override;
    void FontChanged() override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    void MouseLeave() override { Mark(hot_, kNoItem); }
    void CaptureLost() override { Mark(pressed_, kNoItem); }
    void ActiveControlChanged(TWinControl* active) override;

private:
    static constexpr int kNoItem = -1;

    struct Slot {
        TToolItem item;
        TRect rect{};
        Ref<TCustomEdit> edit{};
    };

    void MakeEdit(int index);
    void SyncEdit(Slot& slot);
    void EditKeyDown(int index, TKeyEvent& event);
    int ButtonAt(TPoint point) const;
    void Mark(int& which, int index);
    int RowHeight() const;
    int WidthOf(const TToolItem& item) const;
    void PaintItem(TCanvas& canvas, int index);
    void PaintImage(TCanvas& canvas, TRect& content, const TToolState& state) const;

    std::deque<Slot> slots_;
    Ref<TImageList> images_;
    Ref<TWinControl> focusOwner_;  // the last active control outside the bar
    int hot_ = kNoItem;
    int pressed_ = kNoItem;
};

}  // namespace velmora
