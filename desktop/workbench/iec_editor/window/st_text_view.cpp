#include "desktop/workbench/iec_editor/window/st_text_view.h"

#include <QCursor>
#include <QVBoxLayout>

#include "desktop/designer/model/undo_journal.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/window/page_view.h"
#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/ui/control_host.h"

namespace velmora {
namespace {

constexpr int kGutterMargin = 4;

class TStTextView : public IIecStView {
public:
    TStTextView(QWidget& host, TCustomUnitContainer& unit, TBaseUndoRedo& journal, TStViewEvents events)
        : events_{std::move(events)}, memo_{New<TIecSyntaxMemo>(nullptr)} {
        memo_->SetName("Memo");
        memo_->ApplyColors();
        memo_->FillWordList();
        memo_->OnGetUnit = [&unit] { return &unit; };
        memo_->OnUndoAvailable = [&journal](TSyntaxMemo&) { return journal.Active(); };
        memo_->OnSaveUndo = [&journal](TSyntaxMemo&, const TMemoUndoStep& step) {
            journal.AddEntry(step.Kind, step.Data);
        };
        memo_->OnCanUndo = [&journal](TSyntaxMemo&, TMemoUndoDirection kind, bool& can) {
            can = kind == TMemoUndoDirection::Undo ? journal.CanUndo() : journal.CanRedo();
        };
        memo_->OnLoadUndo = [&journal](TSyntaxMemo&, TMemoUndoDirection kind, TUndoData& step) {
            step = kind == TMemoUndoDirection::Undo ? journal.Undo() : journal.Redo();
        };
        memo_->OnChange = [this](TObject&) {
            if (!loading_ && events_.onChange) events_.onChange();
        };
        memo_->OnCaretChange = [this](TObject&) {
            if (events_.onCaretChange) events_.onCaretChange();
        };
        memo_->OnSwitchView = [this](TSyntaxMemo&, bool forward) {
            if (events_.onSwitchView) events_.onSwitchView(forward);
        };
        memo_->OnBreakpointChange = [this](TSyntaxMemo&, TExecInfo* info, int entry) {
            if (info != nullptr && events_.onBreakpointChange) events_.onBreakpointChange(*info, entry);
        };
        memo_->OnContextPopup = [](TObject&, std::optional<TPoint>) {
            TdmUnitListActions* const actions = UnitListActions();
            if (actions == nullptr) return false;
            actions->MemoPopup().popup(QCursor::pos());
            return true;
        };
        // The gutter holds a breakpoint mark and a bookmark side by side.
        if (events_.execImages != nullptr) {
            memo_->ExecImages = events_.execImages;
            memo_->SetGutterWidth(2 * events_.execImages->Width() + kGutterMargin);
        }
        memo_->BookmarkImages = events_.bookmarkImages;
        host_ = new ControlHost{*memo_, &host};
        host_->setObjectName("StView");
    }

    ~TStTextView() override {
        host_->SetControl(nullptr);
        memo_->Free();
    }

    QWidget& Widget() override { return *host_; }
    bool HasFocus() override { return memo_->Focused(); }
    void Focus() override {
        host_->setFocus(Qt::OtherFocusReason);
        memo_->SetFocus();
    }
    TStringList Lines() override {
        TStringList lines;
        for (const std::string& line : memo_->Lines()) lines.Add(line);
        return lines;
    }
    void SetLines(const TStringList& lines) override {
        loading_ = true;
        memo_->AssignText(lines.Text());
        loading_ = false;
    }
    // The program's own change of a line, with no undo step.
    void SetLine(int index, std::string_view text) override {
        if (index < 0 || index >= memo_->LineCount()) return;
        loading_ = true;
        memo_->SetLine(index, text);
        loading_ = false;
    }
    bool ReadOnly() override { return memo_->ReadOnly(); }
    void SetExecInfo(TExecInfo* info) override { memo_->SetExecInfo(info); }
    void SetExecPoints(int current, int viewed) override { memo_->SetExecPoints(current, viewed); }
    void SetBreakpointMark(int line, bool on) override { memo_->SetBreakpointMark(line, on); }
    void SetReadOnly(bool readOnly) override {
        if (readOnly && !memo_->ReadOnly()) memo_->ClearSelection();
        memo_->SetReadOnly(readOnly);
    }
    int CaretLine() override { return memo_->CaretLine(); }
    int CaretColumn() override { return memo_->CaretCol(); }
    void SetCaret(int line, int column) override {
        memo_->ClearSelection();
        memo_->SetCaretLine(line);
        memo_->SetCaretCol(column);
        memo_->ScrollToCaret(true);
    }
    bool HasSelection() override { return memo_->HasSelection(); }
    bool CanUndo() override { return memo_->CanUndoRedo(TMemoUndoDirection::Undo); }
    bool CanPaste() override { return Clipboard().HasText(); }
    void Undo() override { memo_->Undo(); }
    void CutToClipboard() override { memo_->CutToClipboard(); }
    void CopyToClipboard() override { memo_->CopyToClipboard(); }
    void PasteFromClipboard() override { memo_->PasteFromClipboard(); }
    void DeleteSelection() override { memo_->DeleteSelection(); }
    void SelectAll() override { memo_->SelectAll(); }
    void InsertText(std::string_view text) override { memo_->InsertText(text); }
    void InsertPaletteItem(const TElementItem& item) override {
        if (const auto* const statement = dynamic_cast<const TStElementItem*>(&item)) {
            InsertTextAtCaret(*memo_, statement->templateText);
        } else if (const auto* const unit = dynamic_cast<const TIecElementItem*>(&item)) {
            if (const TCustomUnitTemplate* const unitTemplate = unit->UnitTemplate()) {
                InsertCallText(*memo_, *unitTemplate);
            }
        }
    }

private:
    TStViewEvents events_;
    TIecSyntaxMemo* memo_;
    ControlHost* host_;
    bool loading_ = false;
};

}  // namespace

void InstallStTextView() {
    SetStViewFactory([](QWidget& host, TCustomUnitContainer& unit, TBaseUndoRedo& journal, TStViewEvents events) {
        return std::make_unique<TStTextView>(host, unit, journal, std::move(events));
    });
}

}  // namespace velmora
