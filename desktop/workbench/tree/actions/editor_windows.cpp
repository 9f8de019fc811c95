// The program editor and the scheme designer in the main window's editor tabs, for the items of the tree that open
// them: each adaptor watches its tab and its editor, so that the item learns that the user closed either.
#include <QPointer>
#include <QTabWidget>

#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "platform/controls/popup_menu.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// Brings the tab forward in the tab control that holds it.
void ShowTab(QWidget& tab) {
    for (QWidget* parent = tab.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* const tabs = qobject_cast<QTabWidget*>(parent)) {
            tabs->setCurrentWidget(&tab);
            return;
        }
    }
    tab.show();
}

class TProgramEditorTab : public IProgramEditor {
public:
    TProgramEditorTab(TVelTabSheet& tab, TfmCustomIecEditor& editor) : tab_{&tab}, editor_{&editor} {}

    bool Alive() override { return tab_ != nullptr && editor_ != nullptr && tab_->GetEditor() == editor_.data(); }
    TObject* Object() override { return editor_.data(); }
    TProgram* Program() override { return Alive() ? editor_->Unit() : nullptr; }
    void SetProgram(std::unique_ptr<TProgram> program) override {
        TProgram* const old = editor_->Unit();
        editor_->SetUnit(program.release());
        if (old != nullptr && old != editor_->Unit()) old->Free();
    }
    void FlushViews() override { editor_->FlushViews(); }
    void ClearModified() override { editor_->ClearModified(); }
    bool IsDebugging() override { return editor_->IsDebugging(); }
    bool QueryStopDebug() override { return editor_->QueryStopDebug(); }
    bool CloseQuery() override { return !Alive() || tab_->CanClose(); }
    void SetCaption(const std::string& caption) override { tab_->SetCaption(caption); }
    void Show() override {
        ShowTab(*tab_);
        editor_->ActivateEditorNotifyLink();
        editor_->FocusEditorView();
    }
    void ActivateLink() override { editor_->ActivateEditorNotifyLink(); }
    void CloseWindow() override {
        if (editor_ != nullptr) editor_->SetProgramItem(nullptr);
        if (tab_ != nullptr) tab_->deleteLater();
    }

private:
    QPointer<TVelTabSheet> tab_;
    QPointer<TfmCustomIecEditor> editor_;
};

class TSchemeDesignerTab : public ISchemeDesigner {
public:
    TSchemeDesignerTab(TVelTabSheet& tab, TfmCustomSchemeDesigner& designer) : tab_{&tab}, designer_{&designer} {}

    bool Alive() override { return tab_ != nullptr && designer_ != nullptr && tab_->GetEditor() == designer_.data(); }
    TSchemeEditorModel& Model() override { return designer_->Model(); }
    void SetCaption(const std::string& caption) override { tab_->SetCaption(caption); }
    void Activate() override { designer_->ActivateDesigner(); }
    void Show() override {
        ShowTab(*tab_);
        designer_->ActivateEditor();
        designer_->ActivateDesigner();
    }
    void CloseWindow() override {
        if (tab_ != nullptr) tab_->deleteLater();
    }

private:
    QPointer<TVelTabSheet> tab_;
    QPointer<TfmCustomSchemeDesigner> designer_;
};

std::unique_ptr<IProgramEditor> AttachEditor(TProgramItem& item, IEditorWindow& window, bool create) {
    TVelTabSheet* const tab = EditorTabOf(window);
    if (tab == nullptr) return nullptr;
    QWidget* const hosted = tab->GetEditor();
    auto* editor = dynamic_cast<TfmCustomIecEditor*>(hosted);
    if (editor == nullptr) {
        if (hosted != nullptr || !create) return nullptr;
        editor = new TfmCustomIecEditor{tab};
        try {
            editor->SetProgramItem(&item);
            tab->SetEditor(editor);
        } catch (...) {
            delete editor;
            throw;
        }
    }
    return std::make_unique<TProgramEditorTab>(*tab, *editor);
}

std::unique_ptr<ISchemeDesigner> AttachDesigner(TSchemeItem& item, IEditorWindow& window) {
    TVelTabSheet* const tab = EditorTabOf(window);
    if (tab == nullptr) return nullptr;
    QWidget* const hosted = tab->GetEditor();
    auto* designer = dynamic_cast<TfmCustomSchemeDesigner*>(hosted);
    if (designer == nullptr) {
        if (hosted != nullptr) return nullptr;
        designer = item.IsTemplate() ? static_cast<TfmCustomSchemeDesigner*>(new TfmSchemeTemplateDesigner{tab})
                                     : new TfmSchemeDesigner{tab};
        tab->SetEditor(designer);
    }
    return std::make_unique<TSchemeDesignerTab>(*tab, *designer);
}

// The designer's "Создать мнемосхему": after its separator, an entry for each of the project's templates.
void FillTemplates(ISchemeTreeItem& link, QMenu& menu) {
    auto* const item = dynamic_cast<TSchemeItem*>(link.TreeItem());
    if (item == nullptr) return;
    bool templates = false;
    for (QAction* const action : menu.actions()) {
        if (templates) {
            menu.removeAction(action);
            action->deleteLater();
        } else {
            templates = action->isSeparator();
        }
    }
    TMenuItem head;
    item->BuildTemplateMenu(head);
    for (const TMenuItem& entry : head.items) {
        QAction* const action = menu.addAction(ToQt(entry.caption));
        action->setEnabled(entry.enabled);
        action->setStatusTip(ToQt(entry.hint));
        if (entry.onClick) QObject::connect(action, &QAction::triggered, action, [click = entry.onClick] { click(); });
    }
    if (head.items.empty()) menu.addAction(ToQt("(Нет шаблонов мнемосхем)"_cp))->setEnabled(false);
}

}  // namespace

void InstallEditorWindows() {
    TdmSchemeMenuActions::FillTemplates = FillTemplates;
    ProgramServices().attachEditor = AttachEditor;
    SchemeServices().attachDesigner = AttachDesigner;
}

}  // namespace velmora
