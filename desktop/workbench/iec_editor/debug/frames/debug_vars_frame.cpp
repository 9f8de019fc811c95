#include "desktop/workbench/iec_editor/debug/frames/debug_vars_frame.h"

#include <QApplication>
#include <QVBoxLayout>

#include "desktop/workbench/iec_editor/debug/frames/array_values.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_images.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TfrDebugVars::TfrDebugVars(QWidget* parent)
    : QWidget{parent},
      pages_{new QTabWidget{this}},
      link_{[this](TDebugger* debugger) { grids_.Attach(debugger); },
            [this](int code, int) {
                if (code == static_cast<int>(DebugNotifyCode::Refresh)) grids_.Refresh();
            }} {
    setObjectName("frDebugVars");
    pages_->setObjectName("pcVars");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    globalHost_ = AddPage("pgGlobalVars", "Глобальные переменные"_cp, grids_.GlobalVars());
    localHost_ = AddPage("pgLocalVars", "Локальные переменные"_cp, grids_.LocalVars());
    AddPage("pgArrays", "Массивы"_cp, grids_.Arrays());
    AddPage("pgPoints", "Точки"_cp, grids_.Points());
    AddPage("pgDboper", "Энергонезависимая память"_cp, grids_.Dboper());
    // Strings and structures have no values in the machine yet; their pages stay hidden.
    for (const auto& [name, caption] : {std::pair{"pgStrings", "Строки"_cp}, std::pair{"pgStructs", "Структуры"_cp}}) {
        auto* const page = new QWidget;
        page->setObjectName(name);
        pages_->setTabVisible(pages_->addTab(page, ToQt(caption)), false);
    }
    LoadWatchImages(*images_);
    for (TGridView* const grid : {&grids_.GlobalVars(), &grids_.LocalVars(), &grids_.Points()})
        grid->SetImages(images_.Get());
    grids_.SetSource([this] { return link_.Debugger(); });
    grids_.SetEditArrayValues([](TDebugger& debugger, int arrayNo, const std::string& elementTypeName) {
        return EditArrayValues(debugger, arrayNo, elementTypeName);
    });
}

TfrDebugVars::~TfrDebugVars() {
    // The grids outlive their hosts' destruction; they are taken out first.
    for (int i = 0; i < pages_->count(); ++i) {
        if (auto* const host = dynamic_cast<ControlHost*>(pages_->widget(i))) host->SetControl(nullptr);
    }
}

ControlHost* TfrDebugVars::AddPage(std::string_view name, std::string_view caption, TGridView& grid) {
    auto* const host = new ControlHost{grid};
    host->setObjectName(ToQt(name));
    pages_->addTab(host, ToQt(caption));
    return host;
}

bool TfrDebugVars::IsActive() {
    const QWidget* const focus = QApplication::focusWidget();
    return focus != nullptr && (globalHost_->isAncestorOf(focus) || focus == globalHost_ ||
                                localHost_->isAncestorOf(focus) || focus == localHost_);
}

TDataTreeSource* TfrDebugVars::GetDataSource() {
    return link_.TreeSource();
}

TDataTreeItem* TfrDebugVars::GetSelectedItem(int flags) {
    return link_.TreeItem((flags & IDataTreeView::kFocusedOnly) == 0 || IsActive());
}

}  // namespace velmora
