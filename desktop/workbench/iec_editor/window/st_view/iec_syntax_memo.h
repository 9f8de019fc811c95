// The Structured Text view of a program editor page: the text control with the workbench's ST colours, the names of
// basic types, embedded constants and library units coloured, call texts of functions and blocks, drops of program
// objects and palette items, find and replace, and the breakpoint, bookmark and common command targets.
// The editor window makes one per ST page and connects its events to the unit, the undo journal and the debugger.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/workbench/iec_editor/memo/syntax_memo.h"
#include "desktop/workbench/iec_editor/window/st_view/text_targets.h"

namespace velmora {

class TCustomUnitContainer;
class TCustomUnitTemplate;
class TFindReplace;

class TIecSyntaxMemo : public TSyntaxMemo,
                       public IBreakPointTarget,
                       public IBookmarkTarget,
                       public ICommonActionTarget {
    VELMORA_CLASS(TIecSyntaxMemo, TSyntaxMemo)

    // The unit that the view shows, as the window answers it; drops are judged for it.
    std::function<TCustomUnitContainer*()> OnGetUnit;

    TFindReplace& FindReplace() const { return *findReplace_; }

    // Once, when the window has made the view.
    void ApplyColors();
    void FillWordList();

    // IBreakPointTarget.
    bool CanInvert() override;
    bool CanDelete() override { return false; }
    bool CanDeleteAll() override { return false; }
    bool CanShowSource() override { return false; }
    void Invert() override;
    void Delete() override {}
    void DeleteAll() override {}
    void ShowSource() override {}

    // IBookmarkTarget.
    void GotoBookmark(int number) override;
    void ToggleBookmark(int number) override;
    bool CanGotoBookmark(int number) override;
    bool CanToggleBookmark(int number) override;
    bool IsBookmarkSet(int number) override;

    // ICommonActionTarget.
    bool IsActive() override { return Focused(); }
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

    // What a drop of that object would insert; nothing when it may not be dropped here.
    std::optional<std::string> DropText(TObject& dragged);

    bool GetHint(THintInfo& info) override;

protected:
    void Init() override;
    bool DragOver(TObject& dragged, TPoint position) override;
    void DragDrop(TObject& dragged, TPoint position) override;

private:
    void Find(const std::string& text, TFindOptions options, int& found);
    void Replace(const std::string& text, const std::string& replacement, TFindOptions options, int& result);
    bool InsideTextArea(TPoint position) const;

    TFindReplace* findReplace_ = nullptr;
};

// Splits a run of characters into Structured Text tokens coloured by kind; every character lands in one token.
void StTokens(std::string_view word, TMemoTokens& tokens);

// "NAME((* IN *) A: INT; B: INT): INT" for a function, the same without the result for a block.
std::string BuildCallText(const TCustomUnitTemplate& unitTemplate);
// Unless the view is read-only: the text and one blank at the caret, and the focus to the view.
void InsertTextAtCaret(TIecSyntaxMemo& view, std::string_view text);
void InsertCallText(TIecSyntaxMemo& view, const TCustomUnitTemplate& unitTemplate);

}  // namespace velmora
