// A data set that caches all rows of a provider, near or remote, logs the changes made to them by itself and by its
// clones, and applies them together.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/data/data_set.h"
#include "platform/data/provider/provider.h"

namespace velmora {

class TClientDataSet : public TDataSet {
public:
    // Asked before every request, so it may connect on demand.
    std::function<std::shared_ptr<IAppServer>()> RemoteServer;
    std::string ProviderName;
    // The command text, the parameters and the row limit of Open and Execute.
    RecordRequest Request;

    // Both fire also when there is nothing to apply; the second only after success.
    TDataSetNotifyEvent BeforeApplyUpdates, AfterApplyUpdates;

    // A provider of this process, in place of RemoteServer and ProviderName.
    void SetProvider(std::shared_ptr<IProvider> provider) { provider_ = std::move(provider); }

    // Opens over the rows and the change log of `source`, and applies to its provider. Unless `reset`, the clone
    // starts with the source's filter, order and read-only mark.
    void CloneCursor(TClientDataSet& source, bool reset);
    bool IsClone() const { return isClone_; }

    // Runs the provider's statement without fetching rows; its output values are added to the parameters.
    void Execute();
    // Reads the current row from the provider again, in place of its pending changes. Throws when it is gone there.
    void RefreshRecord();

    int ChangeCount() const { return Active() ? static_cast<int>(Store().ChangeCount()) : 0; }
    // Changes made while this is off are neither applied nor cancelled. It is shared with the clones.
    bool LogChanges() const { return Store().LogChanges(); }
    void SetLogChanges(bool value) { Store().SetLogChanges(value); }
    // All or nothing. A refused row throws EDBClient with the server's text; after any failure the log is as it was.
    virtual void ApplyUpdates();
    void CancelUpdates();

protected:
    DataPacket FetchData() override;
    void CloseCursor() override;

private:
    std::shared_ptr<IProvider> Provider() const;

    std::shared_ptr<IProvider> provider_;
    bool isClone_ = false;
};

}  // namespace velmora
