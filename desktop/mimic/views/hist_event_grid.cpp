#include "desktop/mimic/views/hist_event_grid.h"

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/views/event_grid_toolbars.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {

VELMORA_DESCRIBE(TMsHistEventServer) {}

VELMORA_DESCRIBE(TMsHistEventGrid) {
    using T = TMsHistEventGrid;
    c.Property("ArchiveId", &T::ArchiveId, &T::SetArchiveId).Default(0);
    c.Object("DateRange", [](T& self) -> TDateRange& { return self.DateRange(); });
}

void TMsHistEventGrid::Init() {
    Inherited::Init();
    server_ = New<TMsHistEventServer>(this);
    SetEventServer(server_);
}

TEventGridToolbar* TMsHistEventGrid::CreateToolbar() {
    return New<TMsHistEventGridToolbar>(this);
}

void TMsHistEventGrid::GetHintLines(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "События архивные"_cp);
}

void TMsHistEventGrid::LoadState(const TCustomIniFile& file, std::string_view section) {
    Inherited::LoadState(file, section);
    DateRange().LoadFromIni(file, section);
    Filter().LoadFromIni(file, section);
    Index().Rebuild();
}

void TMsHistEventGrid::SaveState(TCustomIniFile& file, std::string_view section) {
    Inherited::SaveState(file, section);
    DateRange().SaveToIni(file, section);
    Filter().SaveToIni(file, section);
}

void TMsHistEventGrid::PrepareElement() {
    TCustomScheme* const scheme = RunningScheme();
    if (scheme == nullptr) return;
    server_->Configure(FindArchivePlace(*scheme, archiveId_));
    server_->Refresh();
}

}  // namespace velmora
