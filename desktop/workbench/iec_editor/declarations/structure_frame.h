// The content of the workbench's panel "Функции и блоки программы": the unit tree of the program that the active
// editor window edits. It follows the window through the unit notifications (60 attaches, 61 makes the tree read-only
// while the program is debugged) and leads the tree's Save and the main window's tree commands to the window's
// program item. The page of the program's data types joins the unit tree here when the type list exists.
#pragma once

#include <QPointer>
#include <QTabWidget>
#include <any>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/iec/model/editing/notifications.h"
#include "platform/components/component.h"

namespace velmora {

class TfmCustomIecEditor;
class TfrBlockFunctions;

class TfrStructUnitsTypes : public QWidget, public TObject, public IDataTreeView {
public:
    explicit TfrStructUnitsTypes(QWidget* parent = nullptr);
    ~TfrStructUnitsTypes() override;

    TfrBlockFunctions& UnitTree() const { return *units_; }
    TfmCustomIecEditor* Window() const { return window_; }

    // IDataTreeView: the program item of the active editor.
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return 0; }
    int GetSelCount() override { return 0; }

private:
    void UnitNotification(int code, TObject* object, const std::any& argument);
    void Attach(TfmCustomIecEditor* window);

    QTabWidget* pages_;
    TfrBlockFunctions* units_;
    QPointer<TfmCustomIecEditor> window_;  // forgets the window when it goes; the tree empties itself with its program
    TUnitNotifyLink link_;
};

}  // namespace velmora
