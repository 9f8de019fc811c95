// The content of the workbench's panel "Функции и блоки программы": the unit tree and the type list of the program
// that the active editor window edits. It follows the window through the unit notifications (60 attaches, 61 makes
// the lists read-only while the program is debugged, as they are for a project opened read-only) and leads the
// lists' Save and the main window's tree commands to the window's program item.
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
class TfrUnitTypesList;

class TfrStructUnitsTypes : public QWidget, public TObject, public IDataTreeView {
public:
    explicit TfrStructUnitsTypes(QWidget* parent = nullptr);
    ~TfrStructUnitsTypes() override;

    TfrBlockFunctions& UnitTree() const { return *units_; }
    TfrUnitTypesList& TypeList() const { return *types_; }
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
    void SetReadOnly(bool debugging);

    QTabWidget* pages_;
    TfrBlockFunctions* units_;
    TfrUnitTypesList* types_;
    QPointer<TfmCustomIecEditor> window_;  // forgets the window when it goes; the tree empties itself with its program
    TUnitNotifyLink link_;
};

}  // namespace velmora
