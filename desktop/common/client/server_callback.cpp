#include "desktop/common/client/server_callback.h"

#include <algorithm>

#include "platform/base/exception_handler.h"

namespace velmora {
namespace {

// The handler is copied, since it may destroy the link that holds it.
template <class Event, class Value>
void Fire(Event handler, TVelServerCallback& sender, const Value& value) {
    if (handler) handler(sender, value);
}

}  // namespace

TVelCallbackLink2::~TVelCallbackLink2() {
    if (index_ != nullptr && !indexAlive_.expired()) index_->Unindex(*this);
}

void TVelCallbackLink2::HoldKey(std::int32_t key) {
    if (++held_[key] == 1 && index_ != nullptr && !indexAlive_.expired()) index_->IndexKey(*this, key);
}

void TVelCallbackLink2::DropKey(std::int32_t key) {
    const auto found = held_.find(key);
    if (found == held_.end() || --found->second > 0) return;
    held_.erase(found);
    if (index_ != nullptr && !indexAlive_.expired()) index_->UnindexKey(*this, key);
}

void TVelServerCallback::AddLink(TVelCallbackLink& link) {
    TVelCallbackLink2* const changes = link.ChangeLink();
    const int keyedCode = changes != nullptr ? changes->keyedCode_ : 0;
    // One freed may have stood where this one stands: its index is gone with it, whatever the address says.
    if (keyedCode != 0 && (changes->index_ != this || changes->indexAlive_.expired())) {
        if (changes->index_ != nullptr && !changes->indexAlive_.expired()) changes->index_->Unindex(*changes);
        changes->index_ = this;
        changes->indexAlive_ = weak_from_this();
        for (const auto& [key, count] : changes->held_) IndexKey(*changes, key);
    }
    links_.Add(link, keyedCode);
}

void TVelServerCallback::IndexKey(TVelCallbackLink2& link, std::int32_t key) {
    holders_[key].push_back(&link);
}

void TVelServerCallback::UnindexKey(TVelCallbackLink2& link, std::int32_t key) {
    const auto found = holders_.find(key);
    if (found == holders_.end()) return;
    std::vector<TVelCallbackLink2*>& links = found->second;
    if (const auto at = std::ranges::find(links, &link); at != links.end()) {
        *at = links.back();
        links.pop_back();
    }
    if (links.empty()) holders_.erase(found);
}

void TVelServerCallback::Unindex(TVelCallbackLink2& link) {
    for (const auto& [key, count] : link.held_) UnindexKey(link, key);
    link.index_ = nullptr;
}

void TVelServerCallback::OnMessage(std::int32_t senderId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                                   const std::string& sParam) {
    queue_->Post([weak = weak_from_this(), message = TVelCallbackMessage{senderId, msg, wParam, lParam, sParam}] {
        if (const auto self = weak.lock()) self->DispatchCallback(message);
    });
}

void TVelServerCallback::DispatchCallback(const TVelCallbackMessage& message) {
    const auto keepAlive = shared_from_this();
    links_.NotifyEach<TVelCallbackLink>([&](TVelCallbackLink& link) { Fire(link.OnCallback, *this, message); });
    RunHandlingExceptions([&] { Fire(OnCallback, *this, message); });
}

void TVelServerCallback::NotifyChange(TDataSet* dataSet, int changeCode, std::int32_t itemId, std::int32_t parentId,
                                      std::span<const std::int32_t> rows) {
    const auto keepAlive = shared_from_this();
    const ChangeNotice notice{dataSet, changeCode, itemId, parentId, batch_, rows};
    Fire(OnChange, *this, notice);
    const auto deliver = [&](TVelCallbackLink& link) {
        if (TVelCallbackLink2* const changes = link.ChangeLink()) Fire(changes->OnChange, *this, notice);
    };
    // Every tree list and device item has a link here: thousands for a large project. A notice that names a row
    // passes over the links keyed by its code that do not hold the row, in the list's own arrays, without a visit.
    if (itemId == 0) return links_.NotifyEach<TVelCallbackLink>(deliver);
    const auto found = holders_.find(itemId);
    // Copied: a link called may hold or drop keys.
    const std::vector<TVelCallbackLink2*> holders =
        found != holders_.end() ? found->second : std::vector<TVelCallbackLink2*>{};
    links_.NotifyEachPicked<TVelCallbackLink>(
        [&](std::int32_t keyedCode, const Receiver* link) {
            return keyedCode != changeCode || std::ranges::find(holders, link) != holders.end();
        },
        deliver);
}

ChangeNoticeBatch::ChangeNoticeBatch(TVelServerCallback& callback) : callback_{callback}, outer_{callback.batch_ == 0} {
    // Counted for the whole process, so that what one module's batch read is never taken for another's. The
    // notices go out on the main thread alone.
    static std::uint64_t lastBatch = 0;
    if (outer_) callback_.batch_ = ++lastBatch;
}

ChangeNoticeBatch::~ChangeNoticeBatch() {
    if (outer_) callback_.batch_ = 0;
}

}  // namespace velmora
