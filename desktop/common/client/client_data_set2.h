// The client data set of the desktop programs. It owns numbered clones for grids and editors, of which number 0 is
// the view, and recomputes its calculated fields in place, without asking the server.
#pragma once

#include <map>
#include <memory>

#include "platform/data/client_data_set.h"

namespace velmora {

class TClientDataSet2 : public TClientDataSet {
public:
    static constexpr int kViewDetail = 0;
    static constexpr int kAllDetails = -1;

    TDataSetNotifyEvent BeforeRefreshCalcFields, AfterRefreshCalcFields;
    // For the costly calculations: fires for each row after OnCalcFields, but only in RefreshCalcFields.
    TDataSetNotifyEvent OnCalcInternalFields;

    // Both open this data set. A detail closes with it, and lives as long as it does.
    TClientDataSet2& GetDetail(int index);
    // The detail as an open clone. The view takes over the post and apply events, the filter, the order and the
    // fields' text hooks and read-only marks; any other starts afresh.
    TClientDataSet2& GetDetailDataSet(int index);
    bool IsDetailActive(int index) const;

    // Puts the work off until the next GetDetailDataSet when nobody is looking at that detail.
    void RefreshDetail(int index);
    void RefreshCalcFields();
    // Reads the current row from the server again.
    void Reload() { RefreshRecord(); }

    void SetReadOnly(bool value) override;

protected:
    void CloseCursor() override;
    bool HasCalcHandler() const override;
    void DoOnCalcFields() override;

private:
    void OpenView(TClientDataSet2& view);
    TClientDataSet2* FindDetail(int index) const;

    std::map<int, std::unique_ptr<TClientDataSet2>> details_;
    bool refreshPending_ = false;  // of a detail
    bool refreshing_ = false;
};

}  // namespace velmora
