// A Structured Text editor for trials: stmemohost [FILE] [--read-only]
// The view of the program editor with its undo journal, the statement templates beside it (double click inserts,
// drag drops), find and replace, and a status line. Ctrl+S writes the text back to FILE as it is stored: CP1251, CR LF.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <fstream>
#include <iostream>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

class TemplateList : public QListWidget {
public:
    explicit TemplateList(std::vector<std::unique_ptr<TStElementItem>>& items) : items_{items} {
        for (const auto& item : items_) addItem(ToQt(item->Caption()));
        setObjectName("templates");
    }
    const TStElementItem* Chosen() const {
        const int row = currentRow();
        return row >= 0 && row < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(row)].get()
                                                                 : nullptr;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->position().toPoint();
        QListWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if ((event->buttons() & Qt::LeftButton) != 0 && Chosen() != nullptr &&
            (event->position().toPoint() - pressed_).manhattanLength() >= QApplication::startDragDistance()) {
            TPaletteItemObject drag{*Chosen()};
            DragObject(*this, drag);
            return;
        }
        QListWidget::mouseMoveEvent(event);
    }

private:
    std::vector<std::unique_ptr<TStElementItem>>& items_;
    QPoint pressed_;
};

class MemoWindow : public QMainWindow {
public:
    MemoWindow(std::filesystem::path file, bool readOnly) : file_{std::move(file)} {
        journal_.SetFileName(CreateTempFileName(TemporaryFolder(), "IEC"));
        journal_.Activate();
        memo_ = New<TIecSyntaxMemo>(nullptr);
        memo_->SetName("Source");
        memo_->ApplyColors();
        memo_->FillWordList();
        ConnectJournal();
        if (!file_.empty()) {
            if (const std::optional<std::string> text = ReadWholeFile(file_)) memo_->AssignText(*text);
        }
        journal_.Clear();
        memo_->SetReadOnly(readOnly);
        memo_->OnChange = [this](TObject&) {
            modified_ = true;
            UpdateTitle();
        };
        memo_->OnCaretChange = [this](TObject&) { UpdateStatus(); };

        templates_ = MakeStTemplateItems();
        auto* const list = new TemplateList{templates_};
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            if (const TStElementItem* item = list->Chosen()) InsertTemplate(*item);
        });
        auto* const split = new QSplitter;
        split->addWidget(list);
        host_ = new ControlHost{*memo_};
        host_->setObjectName("editor");
        split->addWidget(host_);
        split->setStretchFactor(1, 1);
        split->setSizes({140, 660});
        setCentralWidget(split);
        status_ = new QLabel;
        statusBar()->addWidget(status_);
        BuildMenus();
        UpdateTitle();
        UpdateStatus();
        resize(860, 560);
        memo_->SetFocus();
    }

private:
    void ConnectJournal() {
        memo_->OnUndoAvailable = [this](TSyntaxMemo&) { return journal_.Active(); };
        memo_->OnSaveUndo = [this](TSyntaxMemo&, const TMemoUndoStep& step) {
            journal_.AddEntry(step.Kind, step.Data);
        };
        memo_->OnCanUndo = [this](TSyntaxMemo&, TMemoUndoDirection kind, bool& can) {
            can = kind == TMemoUndoDirection::Undo ? journal_.CanUndo() : journal_.CanRedo();
        };
        memo_->OnLoadUndo = [this](TSyntaxMemo&, TMemoUndoDirection kind, TUndoData& step) {
            step = kind == TMemoUndoDirection::Undo ? journal_.Undo() : journal_.Redo();
        };
    }

    template <class Command>
    void AddCommon(QMenu& menu) {
        auto* const action = new Command{this};
        SetStandardLook(*action);
        menu.addAction(action);
    }

    void BuildMenus() {
        QMenu& file = *menuBar()->addMenu(ToQt("&Файл"_cp));
        auto* const save = new Action{this, "&Сохранить"_cp};
        save->SetShortCuts({TextToShortCut("Ctrl+S")});
        save->OnExecute = [this] { Save(); };
        file.addAction(save);
        QMenu& edit = *menuBar()->addMenu(ToQt("&Правка"_cp));
        AddCommon<TCommonUndo>(edit);
        auto* const redo = new Action{this, "&Повторить"_cp};
        redo->SetShortCuts({TextToShortCut("Ctrl+Y")});
        redo->OnExecute = [this] { memo_->Redo(); };
        redo->OnUpdate = [this](Action& action) { action.setEnabled(memo_->CanUndoRedo(TMemoUndoDirection::Redo)); };
        edit.addAction(redo);
        edit.addSeparator();
        AddCommon<TCommonCut>(edit);
        AddCommon<TCommonCopy>(edit);
        AddCommon<TCommonPaste>(edit);
        AddCommon<TCommonSelectAll>(edit);
        edit.addSeparator();
        AddCommon<TCommonFind>(edit);
        AddCommon<TCommonFindNext>(edit);
        AddCommon<TCommonFindPrev>(edit);
        AddCommon<TCommonReplace>(edit);
        edit.addSeparator();
        auto* const breakpoint =
            new InterfaceAction<IBreakPointTarget>{this,
                                                   "Точка &останова"_cp,
                                                   {},
                                                   [](IBreakPointTarget& target) { target.Invert(); },
                                                   [](IBreakPointTarget& target) { return target.CanInvert(); }};
        breakpoint->SetShortCuts({TextToShortCut("Ctrl+F8")});
        edit.addAction(breakpoint);
    }

    void InsertTemplate(const TStElementItem& item) {
        if (memo_->ReadOnly()) return;
        memo_->ClearSelection();
        memo_->InsertTextEx(memo_->Caret(), item.templateText, true);
        memo_->SetFocus();
    }

    void Save() {
        if (file_.empty()) return;
        std::ofstream out{file_, std::ios::binary | std::ios::trunc};
        out << memo_->GetText();
        if (!out.flush()) {
            std::cerr << "stmemohost: cannot write " << file_ << "\n";
            return;
        }
        modified_ = false;
        UpdateTitle();
    }

    void UpdateTitle() {
        setWindowTitle(ToQt(Format("stmemohost - %s%s", file_.filename().string(), modified_ ? "*" : "")));
    }

    void UpdateStatus() {
        status_->setText(ToQt(Format("Стр: %d  Кол: %d  Строк: %d"_cp, memo_->CaretLine() + 1, memo_->CaretCol() + 1,
                                     memo_->LineCount())));
    }

    std::filesystem::path file_;
    TBaseUndoRedo journal_;
    TIecSyntaxMemo* memo_ = nullptr;
    ControlHost* host_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<std::unique_ptr<TStElementItem>> templates_;
    bool modified_ = false;
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    DesktopApplication application{argc, argv, "stmemohost"};
    InitLanguageModel();
    std::filesystem::path file;
    bool readOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--read-only") {
            readOnly = true;
        } else if (!word.starts_with("-")) {
            file = word;
        } else {
            std::cerr << "usage: stmemohost [FILE] [--read-only]\n";
            return 2;
        }
    }
    MemoWindow window{file, readOnly};
    window.show();
    return QApplication::exec();
}
