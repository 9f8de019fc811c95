// Applies editing commands read from standard input to a text control with an undo journal, and prints after each
// one the CRC-32 of the text and the caret; random_edits.py compares that with a plain string model.
//   caret COL LINE | select COL LINE COL LINE | type HEX | enter | tab | backspace | wordleft | wordright
//   paste HEX | replaceall HEX HEX | upper | lower | comment | undoall | redoall | text
#include <iostream>
#include <sstream>

#include "core/digest/crc.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/workbench/iec_editor/memo/syntax_memo.h"
#include "platform/base/file_names.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

std::string FromHex(std::string_view hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        text += static_cast<char>(std::stoi(std::string{hex.substr(i, 2)}, nullptr, 16));
    }
    return text;
}

std::string ToHex(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : text) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

int Run() {
    TBaseUndoRedo journal;
    journal.SetFileName(CreateTempFileName(TemporaryFolder(), "IEC"));
    journal.Activate();
    TSyntaxMemo& memo = *New<TSyntaxMemo>(nullptr);
    memo.SetBounds({0, 0, 640, 480});
    memo.OnUndoAvailable = [&](TSyntaxMemo&) { return true; };
    memo.OnSaveUndo = [&](TSyntaxMemo&, const TMemoUndoStep& step) { journal.AddEntry(step.Kind, step.Data); };
    memo.OnCanUndo = [&](TSyntaxMemo&, TMemoUndoDirection kind, bool& can) {
        can = kind == TMemoUndoDirection::Undo ? journal.CanUndo() : journal.CanRedo();
    };
    memo.OnLoadUndo = [&](TSyntaxMemo&, TMemoUndoDirection kind, TUndoData& step) {
        step = kind == TMemoUndoDirection::Undo ? journal.Undo() : journal.Redo();
    };
    std::string line;
    bool first = true;
    while (std::getline(std::cin, line)) {
        std::istringstream in{line};
        std::string command;
        in >> command;
        if (first) {
            // The first line is the text to start from.
            memo.AssignText(FromHex(command == "-" ? "" : command));
            first = false;
            continue;
        }
        if (command == "caret") {
            int col = 0;
            int row = 0;
            in >> col >> row;
            memo.ClearSelection();
            memo.SetCaretLine(row);
            memo.SetCaretCol(col);
        } else if (command == "select") {
            TColLine from;
            TColLine to;
            in >> from.col >> from.line >> to.col >> to.line;
            memo.ClearSelection();
            memo.SetCaretLine(to.line);
            memo.SetCaretCol(to.col);
            memo.SetSelection(from, to);
        } else if (command == "type") {
            std::string hex;
            in >> hex;
            memo.InsertChar(FromHex(hex)[0]);
        } else if (command == "enter") {
            memo.NewLine();
        } else if (command == "tab") {
            memo.InsertTab();
        } else if (command == "backspace") {
            memo.Backspace();
        } else if (command == "wordleft") {
            memo.DeleteWordLeft();
        } else if (command == "wordright") {
            memo.DeleteWordRight();
        } else if (command == "paste") {
            std::string hex;
            in >> hex;
            Clipboard().SetText(FromHex(hex));
            memo.PasteFromClipboard();
        } else if (command == "replaceall") {
            std::string from;
            std::string to;
            in >> from >> to;
            const int offset = std::max(memo.GetCaretOffset(), 0);
            memo.ReplaceAtOffset(offset, FromHex(from), {.all = true, .ignoreCase = true}, FromHex(to));
        } else if (command == "upper" || command == "lower") {
            memo.ChangeCase(command == "lower");
        } else if (command == "comment") {
            memo.ToggleLineComments();
        } else if (command == "undoall") {
            while (memo.CanUndoRedo(TMemoUndoDirection::Undo)) memo.Undo();
        } else if (command == "redoall") {
            while (memo.CanUndoRedo(TMemoUndoDirection::Redo)) memo.Redo();
        } else if (command == "text") {
            std::cout << ToHex(memo.GetText()) << "\n";
            continue;
        } else {
            std::cerr << "unknown command: " << command << "\n";
            return 2;
        }
        const std::string text = memo.GetText();
        std::cout << Crc32String(text) << " " << memo.CaretCol() << " " << memo.CaretLine() << "\n";
    }
    memo.Free();
    return 0;
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
