// The change journal of a project or an archive: a read-only grid of its SYS_EVENT_LOG rows with local times and the
// categories by name, hosted in an editor tab. Its print and export go through the main window's grid printing.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "desktop/common/commands/common_action_target.h"

namespace velmora {

class ControlHost;
class TDataSet;
class TDataSource;
class TDBGridView;

// "Создание базы данных" for 1 and so on; the number for other values.
std::string EventCategoryName(std::int32_t category);

class TEventLogFrame : public QWidget, public ICommonActionTarget {
public:
    TEventLogFrame(TDataSet& log, std::string caption, QWidget* parent = nullptr);
    ~TEventLogFrame() override;

    TDBGridView& LogGrid() { return *grid_; }
    // The text of a cell of the current record as the grid shows it.
    std::string CellText(int column);
    // What a click on the column's header does: sorts by its fields, the second time descending.
    void SortBy(int column);
    int SortColumn() const { return sortColumn_; }

    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

private:
    std::unique_ptr<TDataSource> source_;
    TDBGridView* grid_;
    ControlHost* host_;
    std::string caption_;
    int sortColumn_ = -1;
    bool descending_ = false;
};

}  // namespace velmora
