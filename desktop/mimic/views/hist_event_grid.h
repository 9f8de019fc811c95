// The archive event grid of a scheme: an event grid element that owns an archive event server and shows the events
// of one archive of the project for a date range. At run time it asks the host where the archive lies and loads;
// the operator pages through the archive with its tool bar. Main thread only.
#pragma once

#include "desktop/events/archive/archive_event_server.h"
#include "desktop/mimic/views/archive_place.h"
#include "desktop/mimic/views/event_grid_elements.h"

namespace velmora {

class TMsHistEventServer : public TArchiveElementServer<THistEventServer> {
    VELMORA_CLASS(TMsHistEventServer, THistEventServer)

    using TArchiveElementServer::TArchiveElementServer;

protected:
    void HandleError(const std::exception& error) override { Failed(error); }
};

class TMsHistEventGrid : public TMsCustomEventGrid {
    VELMORA_CLASS(TMsHistEventGrid, TMsCustomEventGrid)

    TMsHistEventServer& Server() const { return *server_; }
    std::int32_t ArchiveId() const { return archiveId_; }
    void SetArchiveId(std::int32_t id) { archiveId_ = id; }
    TDateRange& DateRange() const { return server_->Range(); }
    void SetDateRange(const TDateRange& range) { server_->Range().Assign(range); }

    // The column layout, the date range and the filter.
    void LoadState(const TCustomIniFile& file, std::string_view section) override;
    void SaveState(TCustomIniFile& file, std::string_view section) override;

protected:
    void Init() override;
    TEventGridToolbar* CreateToolbar() override;
    void PrepareElement() override;
    void GetHintLines(TStringList& lines) override;

private:
    TMsHistEventServer* server_ = nullptr;
    std::int32_t archiveId_ = 0;
};

}  // namespace velmora
