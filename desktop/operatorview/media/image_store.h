// The operator station's picture store: the pictures of the attached runtime's MEDIA table, each checked against its
// row's size and CRC. A missing or damaged picture is journalled and the element shows the default picture. The
// station keeps one store for all schemes; it lives on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "desktop/mimic/media/image_store.h"
#include "desktop/operatorview/media/media_rows.h"

namespace velmora {

// Where the stores' lines go: the station's journal, by level.
using TMsJournal = std::function<void(int level, std::string_view text)>;
// Through the task's log context.
TMsJournal DefaultMsJournal();

class TMsImageStore : public TImageStore {
    VELMORA_CLASS(TMsImageStore, TImageStore)

    // The runtime's tables; the station keeps them alive. Call at every configuration load, then
    // InvalidateChangedImages when the MEDIA table changed.
    void ConfigurationLoaded(const TablePointers* tables) { rows_.Build(tables); }
    void InvalidateChangedImages();
    void SetJournal(TMsJournal journal) { journal_ = std::move(journal); }

    bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override;

private:
    MediaRows rows_;
    TMsJournal journal_ = DefaultMsJournal();
};

}  // namespace velmora
