#include "platform/data/data_link.h"

#include <algorithm>
#include <utility>

namespace velmora {

TDataSource::~TDataSource() {
    for (TDataLink* link : std::vector{links_}) link->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) std::erase(dataSet_->sources_, this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->sources_.push_back(this);
    Notify(DataEvent::ActiveChanged);
}

void TDataSource::Notify(DataEvent event, TField* field) {
    for (TDataLink* link : std::vector{links_}) {
        if (std::ranges::find(links_, link) != links_.end()) link->Handle(event, field);
    }
}

TDataLink::Peek::Peek(const TDataLink& link, int record)
    : dataSet_(*link.DataSet()),
      previous_(std::exchange(dataSet_.peeked_, static_cast<std::size_t>(link.firstRecord_ + record))) {}

TDataLink::~TDataLink() {
    if (source_) std::erase(source_->links_, this);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == source_) return;
    if (source_) std::erase(source_->links_, this);
    source_ = source;
    if (source_) source_->links_.push_back(this);
    Handle(DataEvent::ActiveChanged, nullptr);
}

bool TDataLink::Edit() {
    if (!ReadOnly && Active() && DataSet()->CanModify()) DataSet()->Edit();
    return editing_;
}

void TDataLink::SetBufferCount(int count) {
    bufferCount_ = std::max(count, 1);
    FollowCursor();
}

int TDataLink::RecordCount() const {
    return Active() ? std::clamp(static_cast<int>(DataSet()->ShownCount()) - firstRecord_, 0, bufferCount_) : 0;
}

int TDataLink::ActiveRecord() const {
    return Active() ? std::clamp(static_cast<int>(DataSet()->ShownPosition()) - firstRecord_, 0, bufferCount_ - 1) : 0;
}

void TDataLink::Handle(DataEvent event, TField* field) {
    const int distance = FollowCursor();
    switch (event) {
        case DataEvent::ActiveChanged: UpdateEditing(); return ActiveChanged();
        case DataEvent::DataSetChanged: return DataSetChanged();
        case DataEvent::Scrolled: return DataSetScrolled(distance);
        case DataEvent::EditingChanged: return UpdateEditing();
        case DataEvent::FieldChanged: return RecordChanged(*field);
        case DataEvent::UpdateData: return UpdateData();
    }
}

void TDataLink::UpdateEditing() {
    const bool editing = Active() && DataSet()->IsEditing() && !ReadOnly;
    if (std::exchange(editing_, editing) != editing) EditingChanged();
}

int TDataLink::FollowCursor() {
    int first = 0;
    if (Active()) {
        const auto position = static_cast<int>(DataSet()->ShownPosition());
        const int lastFullWindow = std::max(static_cast<int>(DataSet()->ShownCount()) - bufferCount_, 0);
        first = std::min(std::clamp(firstRecord_, position - bufferCount_ + 1, position), lastFullWindow);
    }
    return first - std::exchange(firstRecord_, first);
}

}  // namespace velmora
