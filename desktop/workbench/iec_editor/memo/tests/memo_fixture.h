// A text control with its undo steps kept in a real journal, and each step as it was recorded.
#pragma once

#include <gtest/gtest.h>

#include "desktop/designer/model/undo_journal.h"
#include "desktop/workbench/iec_editor/memo/syntax_memo.h"
#include "platform/base/file_names.h"
#include "platform/controls/services/desktop_services.h"
#include "tests/support/sandbox.h"

namespace velmora {

struct RecordedStep {
    int kind = 0;
    int offset = 0;
    std::string text;  // inserted or deleted; the new text of a replacement
};

class MemoFixture : public testing::Test {
protected:
    MemoFixture() {
        journal.SetFileName(CreateTempFileName(folder.Path(), "IEC"));
        journal.Activate();
        memo = New<TSyntaxMemo>(nullptr);
        memo->SetBounds({0, 0, 400, 300});
        AttachJournal(*memo, journal, &steps);
    }
    ~MemoFixture() override { memo->Free(); }

    static void AttachJournal(TSyntaxMemo& memo, TBaseUndoRedo& journal, std::vector<RecordedStep>* steps) {
        memo.OnUndoAvailable = [&journal](TSyntaxMemo&) { return journal.Active(); };
        memo.OnSaveUndo = [&journal, steps](TSyntaxMemo&, const TMemoUndoStep& step) {
            journal.AddEntry(step.Kind, step.Data);
            if (steps == nullptr) return;
            const auto u32 = [&](std::size_t at) {
                std::uint32_t v = 0;
                for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(step.Data[at + i]) << (8 * i);
                return static_cast<int>(v);
            };
            RecordedStep recorded{.kind = step.Kind, .offset = u32(0)};
            const std::size_t textAt = step.Kind == 6 ? 12 + static_cast<std::size_t>(u32(4)) : 8;
            recorded.text.assign(reinterpret_cast<const char*>(step.Data.data()) + textAt, step.Data.size() - textAt);
            steps->push_back(std::move(recorded));
        };
        memo.OnCanUndo = [&journal](TSyntaxMemo&, TMemoUndoDirection kind, bool& can) {
            can = kind == TMemoUndoDirection::Undo ? journal.CanUndo() : journal.CanRedo();
        };
        memo.OnLoadUndo = [&journal](TSyntaxMemo&, TMemoUndoDirection kind, TUndoData& step) {
            step = kind == TMemoUndoDirection::Undo ? journal.Undo() : journal.Redo();
        };
    }

    void Load(std::string_view text) {
        memo->AssignText(text);
        journal.Clear();
        steps.clear();
    }
    void Place(int col, int line) {
        memo->ClearSelection();
        memo->SetCaretLine(line);
        memo->SetCaretCol(col);
    }

    ScratchFolder folder;
    TBaseUndoRedo journal;
    std::vector<RecordedStep> steps;
    TSyntaxMemo* memo = nullptr;
};

}  // namespace velmora
