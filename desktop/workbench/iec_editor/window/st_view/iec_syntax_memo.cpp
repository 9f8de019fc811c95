#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"

#include "desktop/common/datatree/data_tree.h"
#include "desktop/iec/compiler/scanner/st_lexer.h"
#include "desktop/iec/fbd/fbd_element.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/unit.h"
#include "desktop/iec/model/units/unit_template.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {

VELMORA_DESCRIBE(TIecSyntaxMemo) {}

namespace {

constexpr std::string_view kBasicTypeWords[] = {"BOOL", "DATE_AND_TIME", "DINT", "INT", "LREAL", "REAL", "TIME"};
constexpr TColor kViewLineBackground = clMaroon;
constexpr TColor kViewLineText = clWhite;

// The key character of bookmark 1 to 10.
char BookmarkKey(int number) {
    return number == TBookmarks::kCount ? '0' : static_cast<char>('0' + number);
}

std::string JoinDeclarations(const std::vector<const TCustomVar*>& variables) {
    std::string text;
    for (const TCustomVar* variable : variables) {
        text = text.empty() ? Format("%s: %s", variable->VarName(), variable->GetTypeName())
                            : Format("%s; %s: %s", text, variable->VarName(), variable->GetTypeName());
    }
    return text;
}

}  // namespace

void StTokens(std::string_view word, TMemoTokens& tokens) {
    static TLexicParser_ST lexer;
    const TStColors& colors = StColors();
    lexer.SetText(word);
    std::size_t done = 0;
    while (lexer.NextToken()) {
        const std::string_view text = lexer.GetTokenText();
        const auto start = static_cast<std::size_t>(text.data() - word.data());
        if (start > done) tokens.push_back({std::string{word.substr(done, start - done)}, colors.plainText});
        tokens.push_back({std::string{text}, GetTokenColor(lexer.GetToken())});
        done = start + text.size();
    }
    if (done < word.size()) tokens.push_back({std::string{word.substr(done)}, colors.plainText});
}

std::string BuildCallText(const TCustomUnitTemplate& unitTemplate) {
    const bool function = unitTemplate.UnitClass() == ucFunction;
    std::vector<const TCustomVar*> inputs;
    for (const TCustomVar* variable : unitTemplate.Inputs().Items()) inputs.push_back(variable);
    std::vector<const TCustomVar*> outputs;
    for (const TCustomVar* variable : unitTemplate.Outputs().Items()) outputs.push_back(variable);
    if (function && !outputs.empty()) outputs.erase(outputs.begin());  // the first output of a function is its result

    std::string text = unitTemplate.UnitName() + "(";
    if (!inputs.empty()) text += "(* IN *) " + JoinDeclarations(inputs);
    if (!outputs.empty()) text += (inputs.empty() ? "(* OUT *) " : "; (* OUT *) ") + JoinDeclarations(outputs);
    text += ")";
    if (function) {
        const TDataType* const result = FindTypeSeenFrom(unitTemplate, unitTemplate.FnDataTypeNo());
        text += ": " + (result != nullptr ? result->TypeName() : std::string{kUnknownText});
    }
    return text;
}

void InsertTextAtCaret(TIecSyntaxMemo& view, std::string_view text) {
    if (view.ReadOnly()) return;
    view.InsertText(std::string{text} + " ");
    view.SetFocus();
}

void InsertCallText(TIecSyntaxMemo& view, const TCustomUnitTemplate& unitTemplate) {
    InsertTextAtCaret(view, BuildCallText(unitTemplate));
}

void TIecSyntaxMemo::Init() {
    Inherited::Init();
    findReplace_ = New<TFindReplace>(this);
    findReplace_->SetFindOptions({TFindOption::frDown});
    findReplace_->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        Find(text, options, found);
    };
    findReplace_->OnReplace = [this](const std::string& text, const std::string& replacement, TFindOptions options,
                                     int& result) { Replace(text, replacement, options, result); };
    OnGetTokens = StTokens;
}

bool TIecSyntaxMemo::GetHint(THintInfo& info) {
    info.text.clear();
    return true;  // the view never shows a hint, nor lets its parent show one
}

void TIecSyntaxMemo::ApplyColors() {
    const TStColors& colors = StColors();
    CommentColor = colors.comment;
    SymbolColor = colors.symbol;
    StringColor = colors.string;
    NumberColor = colors.real;
    OnBreakColor = colors.breakpointBackground;
    BreakTextColor = colors.breakpointText;
    OffBreakColor = colors.disabledBreakpointBackground;
    ExecLineColor = colors.executionPointBackground;
    ExecTextColor = colors.executionPointText;
    SelectionColor = colors.selectionBackground;
    SelectionFontColor = colors.selectionText;
    ViewLineColor = kViewLineBackground;
    ViewTextColor = kViewLineText;
    Invalidate();
}

void TIecSyntaxMemo::FillWordList() {
    const TStColors& colors = StColors();
    ClearKeywordColors();
    for (const std::string_view word : kBasicTypeWords) SetKeywordColor(word, colors.keyword);
    for (const TCustomConst* constant : GetConstList().Items())
        SetKeywordColor(constant->ConstName(), colors.embeddedConst);
    for (const TLibUnitName& unit : GetStdLibNames()) SetKeywordColor(unit.unitName, colors.embeddedUnit);
    for (const TLibUnitName& unit : GetHostLibNames()) SetKeywordColor(unit.unitName, colors.embeddedUnit);
    Invalidate();
}

// Find and replace.

void TIecSyntaxMemo::Find(const std::string& text, TFindOptions options, int& found) {
    found = SearchText(text, options);
    if (found >= 0) SelectRange(found, static_cast<int>(text.size()));
}

// The mended contract: the result is 0 whenever a match was replaced or selected, so no "not found" box follows.
void TIecSyntaxMemo::Replace(const std::string& text, const std::string& replacement, TFindOptions options,
                             int& result) {
    if (ReadOnly() || text.empty() || LineCount() == 0) return;
    const ReplaceFlags flags{.all = false, .ignoreCase = !options.Has(TFindOption::frMatchCase)};
    TFindOptions search{TFindOption::frDown};
    search.Set(TFindOption::frMatchCase, options.Has(TFindOption::frMatchCase));
    const TColLine before = Caret();
    const int start = HasSelection() ? SelStartOffset() : GetCaretOffset();
    ClearSelection();
    SetCaretOffset(start);
    const int match = SearchText(text, search);
    if (match < 0) {
        SetCaretLine(before.line);
        SetCaretCol(before.col);
        return;
    }
    result = 0;
    if (options.Has(TFindOption::frReplaceAll)) {
        ReplaceAtOffset(match, text, {.all = true, .ignoreCase = flags.ignoreCase}, replacement);
        SetCaretOffset(start);
        return;
    }
    if (match != start) {
        SelectRange(match, static_cast<int>(text.size()));
        return;
    }
    ReplaceAtOffset(match, text, flags, replacement);
    SetCaretOffset(match + static_cast<int>(replacement.size()));
    const int next = SearchText(text, search);
    if (next >= 0) {
        SelectRange(next, static_cast<int>(text.size()));
    } else {
        SetCaretOffset(start);
    }
}

// Breakpoints and bookmarks.

bool TIecSyntaxMemo::CanInvert() {
    return Focused() && LineCount() > 0;
}

void TIecSyntaxMemo::Invert() {
    ToggleBreakpoint(CaretLine());
}

void TIecSyntaxMemo::GotoBookmark(int number) {
    if (number >= 1 && number <= TBookmarks::kCount) BookmarkCommand(BookmarkKey(number), true);
}

void TIecSyntaxMemo::ToggleBookmark(int number) {
    if (number >= 1 && number <= TBookmarks::kCount) BookmarkCommand(BookmarkKey(number), false);
}

bool TIecSyntaxMemo::CanGotoBookmark(int number) {
    return Focused() && IsBookmarkSet(number);
}

bool TIecSyntaxMemo::CanToggleBookmark(int /*number*/) {
    return Focused();
}

bool TIecSyntaxMemo::IsBookmarkSet(int number) {
    return number >= 1 && number <= TBookmarks::kCount && Bookmarks().GetBookmark(number - 1).IsSet != 0;
}

// Common commands.

bool TIecSyntaxMemo::HandlesCommand(TCommonActionType command) {
    switch (command) {
        case TCommonActionType::Undo:
        case TCommonActionType::Cut:
        case TCommonActionType::Copy:
        case TCommonActionType::Paste:
        case TCommonActionType::Delete:
        case TCommonActionType::SelectAll:
        case TCommonActionType::Import:
        case TCommonActionType::Export:
        case TCommonActionType::Print:
        case TCommonActionType::PropsDlg:
        case TCommonActionType::Help:
        case TCommonActionType::Find:
        case TCommonActionType::FindNext:
        case TCommonActionType::FindPrev:
        case TCommonActionType::Replace: return true;
        default: return false;
    }
}

bool TIecSyntaxMemo::CanExecuteCommand(TCommonActionType command) {
    const bool lines = LineCount() > 0;
    switch (command) {
        case TCommonActionType::Undo: return CanUndoRedo(TMemoUndoDirection::Undo);
        case TCommonActionType::Cut:
        case TCommonActionType::Delete: return !ReadOnly() && HasSelection();
        case TCommonActionType::Copy: return HasSelection();
        case TCommonActionType::Paste: return !ReadOnly() && Clipboard().HasText();
        case TCommonActionType::SelectAll:
        case TCommonActionType::Find:
        case TCommonActionType::FindNext:
        case TCommonActionType::FindPrev: return lines;
        case TCommonActionType::Replace: return !ReadOnly() && lines;
        default: return false;
    }
}

void TIecSyntaxMemo::ExecuteCommand(TCommonActionType command) {
    const TShiftState ctrl{TShift::ssCtrl};
    switch (command) {
        case TCommonActionType::Undo: PressKey(KeyOf('Z'), ctrl); break;
        case TCommonActionType::Cut: PressKey(KeyOf('X'), ctrl); break;
        case TCommonActionType::Copy: PressKey(KeyOf('C'), ctrl); break;
        case TCommonActionType::Paste: PressKey(KeyOf('V'), ctrl); break;
        case TCommonActionType::Delete: PressKey(TKey::Delete); break;
        case TCommonActionType::SelectAll: PressKey(KeyOf('A'), ctrl); break;
        case TCommonActionType::Find:
            if (CanExecuteCommand(command)) findReplace_->ShowFindDialog();
            break;
        case TCommonActionType::FindNext:
            if (CanExecuteCommand(command)) findReplace_->FindNext(true);
            break;
        case TCommonActionType::FindPrev:
            if (CanExecuteCommand(command)) findReplace_->FindNext(false);
            break;
        case TCommonActionType::Replace:
            if (CanExecuteCommand(command)) findReplace_->ShowReplaceDialog();
            break;
        default: break;
    }
}

// Drops.

std::optional<std::string> TIecSyntaxMemo::DropText(TObject& dragged) {
    if (ReadOnly() || &dragged == this) return std::nullopt;
    TObject* object = &dragged;
    if (auto* const source = dynamic_cast<IDataTreeDragObject*>(&dragged)) object = source->DraggedObject();
    if (object == nullptr) return std::nullopt;
    TCustomUnitContainer* const scope = OnGetUnit ? OnGetUnit() : nullptr;
    if (const auto* const paletteItem = dynamic_cast<const TPaletteItemObject*>(object)) {
        const TElementItem& item = paletteItem->Item();
        if (!CanDropItem(item, scope)) return std::nullopt;
        if (const auto* const statement = dynamic_cast<const TStElementItem*>(&item)) return statement->templateText;
        const auto* const fbdItem = dynamic_cast<const TIecElementItem*>(&item);
        TCustomUnitTemplate* const unitTemplate = fbdItem != nullptr ? fbdItem->UnitTemplate() : nullptr;
        return unitTemplate != nullptr ? BuildCallText(*unitTemplate) : std::string{};
    }
    if (const TDataTreeItem* const point = AsTreePoint(object)) return point->ItemName();
    if (const auto* const type = dynamic_cast<const TDataType*>(object)) return type->TypeName();
    if (const auto* const variable = dynamic_cast<const TCustomVar*>(object)) {
        if (!CanDropVar(*variable, scope)) return std::nullopt;
        return variable->VarName();
    }
    if (const auto* const constant = dynamic_cast<const TCustomConst*>(object)) {
        if (!CanDropConst(*constant, scope)) return std::nullopt;
        return constant->ConstName();
    }
    if (const auto* const block = dynamic_cast<const TBlock*>(object)) {
        if (!CanDropBlock(*block, scope) || block->Template() == nullptr) return std::nullopt;
        return BuildCallText(*block->Template());
    }
    if (const auto* const function = dynamic_cast<const TFunction*>(object)) {
        if (!CanDropFunction(*function, scope) || function->Template() == nullptr) return std::nullopt;
        return BuildCallText(*function->Template());
    }
    return std::nullopt;
}

bool TIecSyntaxMemo::InsideTextArea(TPoint position) const {
    return position.x > GutterWidth() && position.x < ClientWidth() && position.y > 0 && position.y < ClientHeight();
}

bool TIecSyntaxMemo::DragOver(TObject& dragged, TPoint position) {
    return InsideTextArea(position) && DropText(dragged).has_value();
}

void TIecSyntaxMemo::DragDrop(TObject& dragged, TPoint position) {
    if (!InsideTextArea(position)) return;
    const std::optional<std::string> text = DropText(dragged);
    if (!text) return;
    const TColLine place = PointToCaretPos(position);
    ClearSelection();
    SetCaretLine(place.line);
    SetCaretCol(place.col);
    InsertTextEx(place, *text, true);
    SetFocus();
}

}  // namespace velmora
