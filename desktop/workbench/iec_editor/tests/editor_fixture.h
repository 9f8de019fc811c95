// What the tests of the editor share: a program made from its text, a text view over a plain string list in place of
// the text control, a program item that counts what the window asks of it, and the workbench's output pane.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/designer/model/undo_journal.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/window/page_view.h"
#include "desktop/workbench/iec_editor/window/program_item.h"
#include "desktop/workbench/shell/output_pane.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora::test {

// A program with a body and, after each name, an empty ST function or block. The caller owns it.
TProgram* MakeProgram(std::string_view name, std::string_view body,
                      std::initializer_list<std::string_view> functions = {},
                      std::initializer_list<std::string_view> blocks = {});

class LinesView : public IIecStView {
public:
    explicit LinesView(TStViewEvents events) : events_{std::move(events)} { widget_.setFocusPolicy(Qt::StrongFocus); }

    // The user's edits.
    void Type(int line, std::string_view text) {
        lines_.Put(line, lines_[line] + std::string{text});
        events_.onChange();
    }

    QWidget& Widget() override { return widget_; }
    bool HasFocus() override { return widget_.hasFocus(); }
    void Focus() override { widget_.setFocus(); }
    TStringList Lines() override { return lines_; }
    void SetLines(const TStringList& lines) override { lines_.Assign(lines); }
    void SetLine(int index, std::string_view text) override { lines_.Put(index, std::string{text}); }
    bool ReadOnly() override { return readOnly_; }
    void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    int CaretLine() override { return line_; }
    int CaretColumn() override { return column_; }
    void SetCaret(int line, int column) override {
        line_ = line;
        column_ = column;
        if (events_.onCaretChange) events_.onCaretChange();
    }
    bool HasSelection() override { return false; }
    bool CanUndo() override { return false; }
    bool CanPaste() override { return true; }
    void Undo() override {}
    void CutToClipboard() override {}
    void CopyToClipboard() override {}
    void PasteFromClipboard() override {}
    void DeleteSelection() override {}
    void SelectAll() override {}
    void InsertText(std::string_view text) override { Type(line_, text); }
    void InsertPaletteItem(const TElementItem& /*item*/) override { ++insertedItems; }
    int insertedItems = 0;

    // While debugging, as the text control keeps them.
    void SetExecInfo(TExecInfo* info) override { execInfo = info; }
    void SetExecPoints(int current, int /*viewed*/) override { currentEntry = current; }
    void SetBreakpointMark(int line, bool on) override { marks[line] = on; }
    TExecInfo* execInfo = nullptr;
    int currentEntry = -1;
    std::map<int, bool> marks;
    // F9 on a line: its mark and the flag of its entry change, and the window hears of it.
    void ToggleBreakpoint(int line) {
        marks[line] = !marks[line];
        if (execInfo == nullptr) return;
        const auto entry = std::ranges::find(execInfo->entries, line, &TExecEntry::sourcePos);
        if (entry == execInfo->entries.end()) return;
        entry->breakpoint = !entry->breakpoint;
        if (events_.onBreakpointChange)
            events_.onBreakpointChange(*execInfo, static_cast<int>(entry - execInfo->entries.begin()));
    }

private:
    TStViewEvents events_;
    QWidget widget_;
    TStringList lines_;
    int line_ = 0;
    int column_ = 0;
    bool readOnly_ = false;
};

// The views that the window made, in order.
std::vector<LinesView*>& MadeViews();
void InstallLinesViews();

class FakeProgramItem : public IIecProgramItem {
public:
    std::string name = "Main";
    bool readOnly = false;
    bool needsCompiling = false;
    bool compileResult = true;
    bool missing = false;  // the program was deleted from the project
    int saved = 0;
    std::vector<int> compiled;  // the indexes

    TDataTreeItem* TreeItem() override { return nullptr; }
    std::string GetProgramName() override { return name; }
    std::string GetProjectGUID() override { return "{6F0E5C1A-0000-4000-8000-000000000001}"; }
    std::string GetServerName() override { return "localhost"; }
    bool IsReadOnly() override { return readOnly; }
    bool SaveProgram() override {
        ++saved;
        return true;
    }
    bool Compile(int index, bool /*silent*/) override {
        compiled.push_back(index);
        return compileResult;
    }
    bool NeedsCompiling() override {
        if (missing) throw std::runtime_error{"gone"};
        return needsCompiling;
    }
    TCompileEvents CompilerEvents() override { return {}; }
    std::optional<TPointInfo> FindPoint(std::int32_t /*pointId*/) override { return std::nullopt; }
};

// Answers the next modal dialog once it is shown.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* const dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

class EditorTest : public testing::Test, public UiTestBed {
protected:
    EditorTest();
    ~EditorTest() override;

    TOutputFrame output_;
};

}  // namespace velmora::test
