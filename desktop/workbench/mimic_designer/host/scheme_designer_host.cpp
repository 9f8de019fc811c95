#include "desktop/workbench/mimic_designer/host/scheme_designer_host.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QInputDialog>
#include <QMenuBar>
#include <QTabWidget>

#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/workbench/mimic_designer/frames/palette_frame_scheme.h"
#include "desktop/workbench/mimic_designer/frames/scheme_inspector.h"
#include "desktop/workbench/mimic_designer/frames/var_list.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

QDockWidget* Dock(QMainWindow& window, const char* name, std::string_view caption, QWidget* content,
                  Qt::DockWidgetArea area) {
    auto* const dock = new QDockWidget{ToQt(caption), &window};
    dock->setObjectName(name);
    dock->setWidget(content);
    window.addDockWidget(area, dock);
    return dock;
}

}  // namespace

SchemeDesignerHost::SchemeDesignerHost(HostProject& project)
    : project_{project},
      tabs_{new QTabWidget{this}},
      palette_{new TfrElementPaletteScheme},
      inspector_{new TfrObjectInspectorScheme},
      varInspector_{new TfrObjectInspectorSchemeActionVar},
      vars_{new TfrSchemeVarList} {
    setWindowTitle(ToQt("Дизайнер мнемосхем - "_cp + project.ProjectName()));
    tabs_->setObjectName("EditorTabs");
    tabs_->setTabsClosable(true);
    tabs_->setDocumentMode(true);
    setCentralWidget(tabs_);
    Dock(*this, "ToolboxPanel", "Палитра элементов"_cp, palette_, Qt::LeftDockWidgetArea);
    auto* const inspectors = new QTabWidget;
    inspectors->setObjectName("InspectorBook");
    inspectors->addTab(inspector_, ToQt("Инспектор"_cp));
    inspectors->addTab(varInspector_, ToQt("Переменная"_cp));
    Dock(*this, "InspectorPanel", "Инспектор свойств"_cp, inspectors, Qt::RightDockWidgetArea);
    Dock(*this, "SchemeVarsPanel", "Переменные мнемосхемы"_cp, vars_, Qt::BottomDockWidgetArea);
    vars_->ChoosePoint = [this](TCustomScheme&, std::int32_t) -> std::optional<std::string> {
        QStringList names;
        for (const auto& [id, name] : project_.Points()) names << ToQt(name);
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(this, ToQt("Выбор точки"_cp), ToQt("Точка:"_cp), names, 0, false, &ok);
        if (!ok) return std::nullopt;
        return FromQt(chosen);
    };
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { Activate(index); });
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) { CloseTab(index); });
    BuildMenus();
    resize(1280, 860);
}

SchemeDesignerHost::~SchemeDesignerHost() {
    while (tabs_->count() > 0) delete tabs_->widget(tabs_->count() - 1);
    NotifyDesignEvent(kEveryChannel, DesignEvent::DesignerActivated);
}

void SchemeDesignerHost::BuildMenus() {
    TdmSchemeMenuActions& menus = SchemeMenus();
    QMenu* const file = menuBar()->addMenu(ToQt("&Файл"_cp));
    QMenu* const open = file->addMenu(ToQt("&Открыть"_cp));
    for (const auto& [id, record] : project_.Schemes()) {
        const std::int32_t schemeId = id;
        open->addAction(ToQt(record.name), this, [this, schemeId] {
            try {
                Open(schemeId);
            } catch (const std::exception& error) {
                ShowErrorMsg(error.what());
            }
        });
    }
    auto* const save = new TCommonSave{this};
    SetStandardLook(*save);
    file->addAction(save);
    auto* const exportAction = new TCommonExport{this};
    SetStandardLook(*exportAction);
    file->addAction(exportAction);
    auto* const closeTab = new Action{this, "&Закрыть"_cp};
    closeTab->SetShortCuts({TextToShortCut("Ctrl+W")});
    closeTab->OnExecute = [this] {
        if (tabs_->currentIndex() >= 0) CloseTab(tabs_->currentIndex());
    };
    file->addAction(closeTab);
    file->addSeparator();
    auto* const quit = new Action{this, "В&ыход"_cp};
    quit->SetShortCuts({TextToShortCut("Ctrl+Q")});
    quit->OnExecute = [this] { close(); };
    file->addAction(quit);
    QMenu* const edit = menuBar()->addMenu(ToQt("&Правка"_cp));
    for (const char* const name : {"CommonUndo1", "CommonCut1", "CommonCopy1", "CommonPaste1", "CommonDelete1",
                                   "CommonDuplicate1", "CommonSelectAll1"}) {
        edit->addAction(menus.FindAction(name));
    }
    for (QMenu* const menu : menus.MainMenus()) menuBar()->addMenu(menu);
}

TfmCustomSchemeDesigner* SchemeDesignerHost::Window(int index) const {
    auto* const sheet = dynamic_cast<TVelTabSheet*>(tabs_->widget(index));
    return sheet != nullptr ? dynamic_cast<TfmCustomSchemeDesigner*>(sheet->GetEditor()) : nullptr;
}

TfmCustomSchemeDesigner* SchemeDesignerHost::Open(std::int32_t schemeId) {
    for (int index = 0; index < tabs_->count(); ++index) {
        if (TfmCustomSchemeDesigner* const window = Window(index);
            window != nullptr && window->Model().SchemeId() == schemeId) {
            tabs_->setCurrentIndex(index);
            return window;
        }
    }
    const HostSchemeRecord& record = project_.Schemes().at(schemeId);
    auto* const sheet = new TVelTabSheet;
    sheet->SetProjectGUID(project_.ProjectGuid());
    sheet->SetServerName(project_.ServerName());
    TfmCustomSchemeDesigner* const window =
        record.isTemplate ? static_cast<TfmCustomSchemeDesigner*>(new TfmSchemeTemplateDesigner{sheet})
                          : new TfmSchemeDesigner{sheet};
    sheet->SetEditor(window);
    FindOrAddSchemeEditors(project_.ProjectGuid()).AddEditor(window->Model());
    if (record.isTemplate) {
        window->Model().SetTemplate(&project_.LoadTemplate(schemeId));
    } else {
        window->Model().SetScheme(project_.LoadScheme(schemeId));
    }
    const int index = tabs_->addTab(sheet, ToQt(record.name));
    connect(sheet, &QWidget::windowTitleChanged, this,
            [this, sheet](const QString& title) { tabs_->setTabText(tabs_->indexOf(sheet), title); });
    tabs_->setCurrentIndex(index);
    window->Model().UpdateStatus();
    window->ActivateEditor();
    window->ActivateDesigner();
    return window;
}

bool SchemeDesignerHost::CloseTab(int index) {
    TfmCustomSchemeDesigner* const window = Window(index);
    try {
        if (window != nullptr && !window->CanClose()) return false;
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return false;
    }
    delete tabs_->widget(index);
    if (tabs_->count() == 0) NotifyDesignEvent(kEveryChannel, DesignEvent::DesignerActivated);
    return true;
}

void SchemeDesignerHost::Activate(int index) {
    if (TfmCustomSchemeDesigner* const window = Window(index)) {
        window->ActivateDesigner();
    } else {
        NotifyDesignEvent(kEveryChannel, DesignEvent::DesignerActivated);
    }
}

void SchemeDesignerHost::closeEvent(QCloseEvent* event) {
    while (tabs_->count() > 0) {
        if (!CloseTab(tabs_->count() - 1)) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

}  // namespace velmora
