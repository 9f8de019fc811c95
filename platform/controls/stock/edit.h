// A field for one or several lines of text. It paints its text itself; while it is the active control, a peer from the
// window's toolkit lies over the text and does the editing. The control's key hooks see every key before the peer.
#pragma once

#include <memory>

#include "platform/controls/graphics/text_metrics.h"
#include "platform/controls/stock/framed_control.h"

namespace velmora {

// In characters of the text, where a line break is CR LF.
struct TTextSelection {
    int start = 0;
    int length = 0;
    bool operator==(const TTextSelection&) const = default;
};

class IEditPeer {
public:
    virtual ~IEditPeer() = default;

    // Takes over the edit's place, look and options.
    virtual void Sync() = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual TTextSelection Selection() const = 0;
    virtual void Select(TTextSelection selection) = 0;
    virtual void ReplaceSelection(std::string_view text) = 0;
    virtual void PlaceCaret(TPoint screenPoint) = 0;
    virtual bool CanUndo() const = 0;
    virtual void Undo() = 0;
};

class TCustomEdit : public TFramedControl {
    VELMORA_CLASS(TCustomEdit, TFramedControl)

    TNotifyEvent OnChange;

    // Clears Modified.
    void SetText(std::string_view text) override;
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { SetOption(readOnly_, readOnly); }
    int MaxLength() const { return maxLength_; }  // 0 for no limit
    void SetMaxLength(int length) { SetOption(maxLength_, std::max(length, 0)); }
    bool Password() const { return password_; }  // of a single line
    void SetPassword(bool password) { SetOption(password_, password); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { SetOption(alignment_, alignment); }
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool multiLine);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap) { SetOption(wordWrap_, wrap); }
    // A single line takes the height of its font.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Focusing a single line by the keyboard selects its text.
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }

    TTextSelection Selection() const;
    void Select(TTextSelection selection);
    void SelectAll() { Select({0, static_cast<int>(Text().size())}); }
    std::string SelText() const;
    // As if it were typed.
    void SetSelText(std::string_view text);
    void CopyToClipboard() const;
    // A descendant may refuse the changing ones.
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    bool CanUndo() const { return peer_ && peer_->CanUndo(); }
    virtual void Undo();

    // The part of the client area that holds the text; a descendant may leave room for a button.
    virtual TRect TextArea() const { return ClientRect(); }
    // For the peer: the user has changed the text.
    void TextEdited(std::string_view text);
    // For the host: the edit may have moved or changed its look.
    void SyncPeer();

protected:
    void Init() override;
    void Done() override;
    void Loaded() override;
    void Paint(TCanvas& canvas) override;
    void FrameChanged() override;
    void FontChanged() override;
    void TextChanged() override;
    void DoEnter() override;
    void ActiveControlChanged(TWinControl* active) override;
    TKeyWishes WantedKeys() const override;
    void MouseDown(const TMouseEvent& event) override;
    bool ContextPopup(std::optional<TPoint> position) override;

    virtual void Change() { Fire(OnChange, *this); }

private:
    template <class Value>
    void SetOption(Value& field, Value value) {
        if (SetAndInvalidate(field, value)) SyncPeer();
    }

    void AdjustHeight();
    void KeepPeer(bool wanted);

    std::unique_ptr<IEditPeer> peer_;
    TTextSelection selection_;  // while there is no peer
    TAlignment alignment_ = TAlignment::taLeftJustify;
    int maxLength_ = 0;
    bool modified_ = false;
    bool readOnly_ = false;
    bool password_ = false;
    bool multiLine_ = false;
    bool wordWrap_ = true;
    bool autoSize_ = true;
    bool autoSelect_ = true;
};

}  // namespace velmora
