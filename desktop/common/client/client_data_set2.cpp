#include "desktop/common/client/client_data_set2.h"

#include "platform/base/scope_exit.h"
#include "platform/base/wait_cursor.h"

namespace velmora {

TClientDataSet2& TClientDataSet2::GetDetail(int index) {
    Open();
    std::unique_ptr<TClientDataSet2>& detail = details_[index];
    if (!detail) detail = std::make_unique<TClientDataSet2>();
    return *detail;
}

TClientDataSet2& TClientDataSet2::GetDetailDataSet(int index) {
    TClientDataSet2& detail = GetDetail(index);
    if (!detail.Active() && index == kViewDetail) OpenView(detail);
    if (!detail.Active()) detail.CloneCursor(*this, /*reset=*/true);
    if (detail.refreshPending_) {
        RefreshCalcFields();
        detail.refreshPending_ = false;
    }
    return detail;
}

void TClientDataSet2::OpenView(TClientDataSet2& view) {
    view.BeforePost = BeforePost;
    view.AfterPost = AfterPost;
    view.BeforeApplyUpdates = BeforeApplyUpdates;
    view.AfterApplyUpdates = AfterApplyUpdates;
    view.CloneCursor(*this, /*reset=*/false);
    for (const TField* field : Fields()) {
        TField* twin = view.FindField(field->FieldName());
        if (!twin) continue;
        twin->OnGetText = field->OnGetText;
        twin->OnSetText = field->OnSetText;
        twin->ReadOnly = field->ReadOnly;
    }
    view.refreshPending_ = true;
}

bool TClientDataSet2::IsDetailActive(int index) const {
    const TClientDataSet2* detail = FindDetail(index);
    return detail && detail->Active();
}

void TClientDataSet2::RefreshDetail(int index) {
    if (!Active() || IsClone()) return;
    if (index == kAllDetails) return RefreshCalcFields();
    TClientDataSet2& detail = GetDetail(index);
    if (detail.Active() && detail.HasDataSources()) return RefreshCalcFields();
    detail.refreshPending_ = true;
}

void TClientDataSet2::RefreshCalcFields() {
    if (!Active() || refreshing_) return;
    const WaitCursor busy;
    TClientDataSet2* view = IsDetailActive(kViewDetail) ? FindDetail(kViewDetail) : nullptr;
    if (view) view->DisableControls();
    refreshing_ = true;
    try {
        const ScopeExit done{[this] { refreshing_ = false; }};
        Fire(BeforeRefreshCalcFields);
        RecalcFields();
        Fire(AfterRefreshCalcFields);
    } catch (...) {
        if (view) view->EnableControls();
        throw;
    }
    if (view) view->EnableControls();
}

void TClientDataSet2::SetReadOnly(bool value) {
    if (value == ReadOnly()) return;
    TClientDataSet::SetReadOnly(value);
    for (const auto& [index, detail] : details_) detail->SetReadOnly(value);
}

// The details are closed but not destroyed: it may be an event of one of them that has led here.
void TClientDataSet2::CloseCursor() {
    for (const auto& [index, detail] : details_) detail->Close();
    TClientDataSet::CloseCursor();
}

bool TClientDataSet2::HasCalcHandler() const {
    return TClientDataSet::HasCalcHandler() || (refreshing_ && OnCalcInternalFields);
}

void TClientDataSet2::DoOnCalcFields() {
    TClientDataSet::DoOnCalcFields();
    if (refreshing_) Fire(OnCalcInternalFields);
}

TClientDataSet2* TClientDataSet2::FindDetail(int index) const {
    const auto found = details_.find(index);
    return found == details_.end() ? nullptr : found->second.get();
}

}  // namespace velmora
