// The in-place editor of a grid cell: a borderless edit over the cell's text area, with a button at its right end
// that fires an event (ellipsis) or drops down a list. The grid fills it from the cell and stores its text back.
#pragma once

#include <chrono>
#include <optional>

#include "desktop/common/grid/grid_columns.h"
#include "platform/base/string_list.h"
#include "platform/controls/stock/edit.h"

namespace velmora {

class TCustomGridView;

// Two left clicks within this time make a double click, also when the first one fell on the grid.
inline constexpr std::chrono::milliseconds kGridDoubleClickTime{500};

// The items that a drop-down offers, with the one chosen.
class TGridListBox : public TObject {
public:
    explicit TGridListBox(TCustomGridView* grid) : grid_{grid} {}

    TCustomGridView* Grid() const { return grid_; }
    TStringList Items;
    int ItemIndex = -1;
    // Where it opens, in screen coordinates.
    TRect Bounds;
    int ItemHeight = 0;

private:
    TCustomGridView* grid_;
};

class TCustomGridEdit : public TCustomEdit {
    VELMORA_CLASS(TCustomGridEdit, TCustomEdit)

    TCustomGridView* Grid() const { return grid_; }
    void SetGrid(TCustomGridView* grid) { grid_ = grid; }

    TGridEditStyle EditStyle() const { return editStyle_; }
    void SetEditStyle(TGridEditStyle style);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { wantReturns_ = want; }
    bool GridWordWrap() const { return gridWordWrap_; }
    void SetGridWordWrap(bool wrap);
    int ListRows() const { return listRows_; }
    void SetListRows(int rows) { listRows_ = rows; }
    int ButtonSize() const { return buttonSize_; }
    void SetButtonSize(int size) { buttonSize_ = size; }
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& mask) { editMask_ = mask; }
    bool DroppedDown() const { return droppedDown_; }
    bool ButtonShown() const;
    bool ButtonPressed() const { return pressed_; }
    TRect ButtonBox() const;
    TRect TextArea() const override;

    void ShowOverCell();
    void HideFromCell();
    // Clears the selection and puts the caret after the text.
    void MoveCaretToEnd();
    bool InCloseUp() const { return closeUpDepth_ > 0; }
    bool InButtonPress() const { return buttonPressDepth_ > 0; }

    // Drops the list down; it stays open until an item is chosen or it is dismissed.
    void DropDown();
    void CloseUp(bool accept);
    void CycleValue();
    void PressButton();

    void Invalidate() override;
    // Only while the cell may change (undo: while the grid allows it).
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Undo() override;

    virtual TGridListBox& OwnList();
    virtual void RenderButton(TCanvas& canvas, const TRect& rect);
    virtual void PlaceEditor(bool showing, bool scrollCaret);
    virtual void TakeCellColors();
    virtual void LoadFromCell();
    virtual void PrepareList(TGridListBox& list);
    virtual void PlaceList(TGridListBox& list);
    virtual void FillList(TGridListBox& list);
    virtual void TakeListChoice(bool accept);
    virtual void LoadEditStyle();

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void KeyDown(TKeyEvent& event) override;
    void KeyUp(TKeyEvent& event) override;
    void KeyPress(char& character) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void CaptureLost() override;
    void DblClick() override;
    bool MouseWheel(const TWheelEvent& event) override;
    bool ContextPopup(std::optional<TPoint> position) override;
    void FocusChanged(bool focused) override;
    void DoEnter() override;
    void Change() override;
    TKeyWishes WantedKeys() const override;
    TCursor CursorAt(TPoint point) override;

private:
    friend class TCustomGridView;

    bool IsListStyle() const;
    void StopTracking();

    TCustomGridView* grid_ = nullptr;
    TGridEditStyle editStyle_{};
    bool wantReturns_ = false;
    bool gridWordWrap_ = false;
    int listRows_ = 0;
    bool droppedDown_ = false;
    int closeUpDepth_ = 0;
    int buttonPressDepth_ = 0;
    std::unique_ptr<TGridListBox> ownList_;
    TGridListBox* activeList_ = nullptr;
    int buttonSize_ = 16;
    bool tracking_ = false;
    bool pressed_ = false;
    bool hot_ = false;
    bool hiding_ = false;
    bool loading_ = false;
    std::string editMask_;
    // When the grid under the editor was last clicked.
    std::optional<std::chrono::steady_clock::time_point> clickTime_;
};

class TGridEdit : public TCustomGridEdit {
    VELMORA_CLASS(TGridEdit, TCustomGridEdit)
};

}  // namespace velmora
