#include "desktop/workbench/iec_editor/declarations/declaration_lists.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "platform/controls/input.h"
#include "platform/ui/qt_values.h"

namespace velmora {

void StackToolbarOverTree(QWidget& frame, QToolBar& toolbar, QTreeWidget& tree) {
    auto* const layout = new QVBoxLayout{&frame};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&toolbar);
    layout->addWidget(&tree, 1);
}

QMenu& AddActionMenu(QToolBar& toolbar, std::string_view caption, std::string_view hint,
                     std::span<const TActionMenuItem> items) {
    // The menu belongs to the list, beside its toolbar.
    QWidget* const owner = toolbar.parentWidget() != nullptr ? toolbar.parentWidget() : &toolbar;
    auto* const menu = new QMenu{ToQt(caption), owner};
    if (!hint.empty()) {
        menu->menuAction()->setToolTip(ToQt(GetShortHint(hint)));
        menu->menuAction()->setStatusTip(ToQt(GetLongHint(hint)));
    }
    TdmUnitListActions* const actions = UnitListActions();
    for (const auto& [itemCaption, name] : items) {
        if (name.empty()) {
            menu->addSeparator();
            continue;
        }
        Action* const action = actions != nullptr ? actions->FindAction(name) : nullptr;
        if (action == nullptr) continue;
        QAction* const item =
            menu->addAction(action->icon(), ToQt(itemCaption), action, [action] { action->Execute(); });
        const auto follow = [item, action] { item->setEnabled(action->isEnabled()); };
        follow();
        QObject::connect(action, &QAction::changed, item, follow);
    }
    toolbar.addAction(menu->menuAction());
    if (auto* const button = qobject_cast<QToolButton*>(toolbar.widgetForAction(menu->menuAction()))) {
        button->setPopupMode(QToolButton::InstantPopup);
    }
    return *menu;
}

void ReplaceOverTree(TFindReplace& findReplace, QTreeWidget& tree, TRowReplace replaceRow) {
    findReplace.OnReplace = [&tree, replaceRow = std::move(replaceRow)](const std::string& text,
                                                                        const std::string& replacement,
                                                                        TFindOptions options, int& result) {
        VirtualTreeReplace(
            &tree, text, replacement, result,
            [&tree, &replaceRow](const QModelIndex& index, const std::string& find, std::string& error,
                                 TFindOptions stepOptions, const std::string& with) {
                QTreeWidgetItem* const row = tree.itemFromIndex(index);
                if (row == nullptr) return false;
                error = replaceRow(*row, find, with, stepOptions);
                return error.empty();
            },
            options);
    };
}

}  // namespace velmora
