// The far side of TUpdateThread: the work of each request, done on the reading thread, and what the two threads share.
#pragma once

#include <mutex>
#include <vector>

#include "desktop/common/client/archive/update_thread.h"
#include "desktop/common/client/database_modules.h"

namespace velmora {

TzRecord SystemTimeZone();

struct ReaderChannel {
    ReaderChannel(ArchiveReceiver& owner, UpdateThreadOptions settings)
        : receiver(owner), options(std::move(settings)) {}

    ArchiveReceiver& receiver;
    const UpdateThreadOptions options;
    TUpdateQueue queue{};
    LocalEvent stop{};
    LocalEvent delivered{};

    std::mutex sourceMutex{};
    ArchiveSource source{};

    // Written only inside deliveries, so both threads may read them without a lock.
    TzRecord timeZone = SystemTimeZone();
    std::vector<StatusBitRecord> statusBits{};
    std::vector<SeverityRecord> severities{};

    ArchiveSource Source();
    void ChangeSource(const std::function<void(ArchiveSource&)>& change);
};

class ArchiveReader {
public:
    explicit ArchiveReader(std::shared_ptr<ReaderChannel> channel) : channel_(std::move(channel)) {}

    // Until the channel's stop event is set.
    void Run();

private:
    using SliceHandler = std::function<ReadAnswer(const ArchiveSlice&)>;

    RemoteOptions ConnectionOptions() const;
    void Perform(const ArchiveRequest& request);
    void ReadProject(ArchiveRequestKind kind);
    void DisconnectAll();
    bool ProjectReady();
    bool ArchiveReady();
    bool Ready(TVelClientDataModule& module, bool& failed, const std::function<void()>& open);

    void Deliver(const std::function<void(ArchiveReceiver&)>& call);
    ReadAnswer Ask(const std::function<ReadAnswer(ArchiveReceiver&)>& call);
    void Report(const std::exception& error);

    void ReadProjectName();
    void ReadTimeZone();
    void ReadStatusBits();
    void ReadSeverities();
    void LocateArchive();
    void PassTable(ArchiveRequestKind kind, TClientDataSet& table);
    void ReadCursor(std::int32_t cursorId);
    void ReadPointValues(const ArchiveRequest& request);
    void ReadEvents(const ArchiveRequest& request);
    // False when it was stopped or cancelled.
    bool ReadSlices(TClientDataSet& rows, const ArchiveRequest& request, const SliceHandler& handle);
    bool Cancelled() const;

    std::shared_ptr<ReaderChannel> channel_;
    std::shared_ptr<CallbackQueue> ownCallbacks_ = std::make_shared<CallbackQueue>();

    TVelProjectDataModule project_{ConnectionOptions()};
    bool projectFailed_ = false;  // a broken server is not asked again until the next disconnect
    TClientDataSet& points_ = project_.AddDataSet("CFG_POINTS");
    TClientDataSet& statusBits_ = project_.AddDataSet("CFG_STATUS_BITS");
    TClientDataSet& timeZone_ = project_.AddDataSet("CFG_TIME_ZONE");
    TClientDataSet& nodes_ = project_.AddDataSet("CFG_NODES");
    TClientDataSet& archives_ = project_.AddDataSet("CFG_ARCHIVES");
    TClientDataSet& severities_ = project_.AddDataSet("CFG_SEVERITY");
    TClientDataSet& users_ = project_.AddDataSet("CFG_USERS");

    TVelArchiveDataModule archive_{ConnectionOptions()};
    bool archiveFailed_ = false;
    TClientDataSet& cursors_ = archive_.AddDataSet("ARC_CURSOR");
    TClientDataSet& values_ = archive_.AddDataSet("ARC_POINTS");
    TClientDataSet& events_ = archive_.AddDataSet("ARC_EVENTS");
};

}  // namespace velmora
