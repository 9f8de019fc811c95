// The Structured Text page of the editor window: the text control of the registered factory, kept in step with its
// unit's source.
#include <QVBoxLayout>

#include "desktop/iec/model/units/program_text.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

class TStPageView : public IIecPageView {
public:
    TStPageView(std::unique_ptr<IIecStView> text, TCustomUnitContainer& unit) : text_{std::move(text)} {
        text_->SetLines(unit.SourceText());
    }

    QWidget& Widget() override { return text_->Widget(); }
    IecLangType Language() const override { return IecLangType::St; }
    // Storing what the unit holds already is no change: a compile's flush leaves the "*" where it was.
    void Store(TCustomUnitContainer& unit) override {
        const TStringList lines = text_->Lines();
        if (lines.Text() != unit.SourceText().Text()) unit.SetSourceText(lines);
    }
    void SetReadOnly(bool readOnly) override { text_->SetReadOnly(readOnly); }
    bool HasFocus() override { return text_->HasFocus(); }
    void Focus() override { text_->Focus(); }
    bool CanUndo() override { return text_->CanUndo(); }

    bool CanExecuteCommand(TCommonActionType command) override {
        const bool writable = !text_->ReadOnly();
        switch (command) {
            case TCommonActionType::Undo: return text_->CanUndo();
            case TCommonActionType::Cut:
            case TCommonActionType::Delete: return writable && text_->HasSelection();
            case TCommonActionType::Copy: return text_->HasSelection();
            case TCommonActionType::Paste: return writable && text_->CanPaste();
            case TCommonActionType::SelectAll:
            case TCommonActionType::Print: return true;
            default: return false;
        }
    }

    void ExecuteCommand(TCommonActionType command) override {
        switch (command) {
            case TCommonActionType::Undo: text_->Undo(); break;
            case TCommonActionType::Cut: text_->CutToClipboard(); break;
            case TCommonActionType::Copy: text_->CopyToClipboard(); break;
            case TCommonActionType::Paste: text_->PasteFromClipboard(); break;
            case TCommonActionType::Delete: text_->DeleteSelection(); break;
            case TCommonActionType::SelectAll: text_->SelectAll(); break;
            default: break;
        }
    }

    std::string PositionText() override {
        return Format("Стр %d, Кол %d"_cp, text_->CaretLine() + 1, text_->CaretColumn() + 1);
    }
    bool PositionImage() override { return false; }
    void SetExecInfo(TExecInfo* info) override { text_->SetExecInfo(info); }
    void SetExecPoints(int current, int viewed) override { text_->SetExecPoints(current, viewed); }
    void SetBreakpointMark(int key, bool on) override { text_->SetBreakpointMark(key, on); }

    void ShowMessagePlace(int line, int column, std::string_view /*elementPath*/) override {
        text_->SetCaret(std::max(line - 1, 0), std::max(column - 1, 0));
        text_->Widget().update();
    }

    // The header names the unit after its keyword; the line is rewritten as the program's change, not the user's.
    void UnitRenamed(TCustomUnitContainer& unit) override {
        TStringList lines = text_->Lines();
        const int index = ReplaceUnitNameInSource(lines, HeaderKeyword(unit), unit.GetProgramName());
        if (index >= 0) text_->SetLine(index, lines[index]);
        text_->Widget().update();
    }

    void InsertPaletteItem(const TElementItem& item) override {
        if (text_->ReadOnly()) return;
        if (text_->HasSelection()) text_->DeleteSelection();
        text_->InsertPaletteItem(item);
    }

private:
    static std::string_view HeaderKeyword(const TCustomUnitContainer& unit) {
        if (dynamic_cast<const TBlock*>(&unit) != nullptr) return "FUNCTION_BLOCK";
        if (dynamic_cast<const TFunction*>(&unit) != nullptr) return "FUNCTION";
        return "PROGRAM";
    }

    std::unique_ptr<IIecStView> text_;
};

}  // namespace

std::unique_ptr<IIecPageView> MakeStPageView(QWidget& host, TCustomUnitContainer& unit, TBaseUndoRedo& journal,
                                             bool readOnly, TStViewEvents events) {
    const TStViewFactory& factory = StViewFactory();
    if (!factory) throw Exception("Редактор текста программы недоступен"_cp);
    std::unique_ptr<IIecStView> text = factory(host, unit, journal, std::move(events));
    if (host.layout() == nullptr) {
        auto* const layout = new QVBoxLayout{&host};
        layout->setContentsMargins(0, 0, 0, 0);
    }
    host.layout()->addWidget(&text->Widget());
    auto view = std::make_unique<TStPageView>(std::move(text), unit);
    view->SetReadOnly(readOnly);
    return view;
}

}  // namespace velmora
