// The content of the workbench's panel "Переменные и константы программы": the variable and constant list of the
// program that the active editor window edits, showing the declarations of the unit on the window's active page. It
// follows the window through the unit notifications (60 attaches, 61 makes the list read-only while the program is
// debugged, 11 and 2 follow the page's unit), repaints the list when the project's points change on the server, and
// leads the list's Save and the main window's tree commands to the window's program item.
#pragma once

#include <QPointer>
#include <QTabWidget>
#include <any>

#include "desktop/common/client/server_callback.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/iec/model/editing/notifications.h"
#include "platform/components/component.h"

namespace velmora {

class TfmCustomIecEditor;
class TfrUnitVarLists;

class TfrVarsIEC : public QWidget, public TObject, public IDataTreeView {
public:
    explicit TfrVarsIEC(QWidget* parent = nullptr);
    ~TfrVarsIEC() override;

    TfrUnitVarLists& VarList() const { return *vars_; }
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
    bool ProjectReadOnly() const;

    QTabWidget* pages_;
    TfrUnitVarLists* vars_;
    QPointer<TfmCustomIecEditor> window_;  // forgets the window when it goes; the list empties itself with its program
    TUnitNotifyLink link_;
    TVelCallbackLink2 serverLink_;
};

}  // namespace velmora
