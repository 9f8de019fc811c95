#include "desktop/workbench/shell/editor_tab.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "desktop/workbench/shell/editor_interfaces.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TVelTabSheet::TVelTabSheet(QWidget* parent) : QWidget{parent} {
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
}

void TVelTabSheet::SetCaption(const std::string& caption) {
    caption_ = caption;
    for (QWidget* parent = parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* const tabs = qobject_cast<QTabWidget*>(parent)) {
            if (const int index = tabs->indexOf(this); index >= 0) tabs->setTabText(index, ToQt(caption));
            break;
        }
    }
}

void TVelTabSheet::SetEditor(QWidget* editor) {
    if (editor_ == editor) return;
    if (editor_ != nullptr) {
        layout()->removeWidget(editor_);
        editor_->setParent(nullptr);
    }
    editor_ = editor;
    if (editor != nullptr) {
        editor->setParent(this);
        layout()->addWidget(editor);
        editor->show();
    }
}

bool TVelTabSheet::CanClose() {
    auto* const query = dynamic_cast<IVelEditorCloseQuery*>(editor_.data());
    return query == nullptr || query->CanClose();
}

bool TVelTabSheet::IsDebuggerRunning() const {
    const auto& count = Plugins().debuggerCount;
    return count && count() > 0;
}

}  // namespace velmora
