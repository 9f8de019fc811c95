#include "desktop/common/client/server_callback.h"

#include "platform/base/exception_handler.h"

namespace velmora {
namespace {

// The handler is copied, since it may destroy the link that holds it.
template <class Event, class Value>
void Fire(Event handler, TVelServerCallback& sender, const Value& value) {
    if (handler) handler(sender, value);
}

}  // namespace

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
    // Every tree list and device item has a link here: thousands for a large project, each visited by every notice.
    links_.NotifyEach<TVelCallbackLink>([&](TVelCallbackLink& link) {
        if (TVelCallbackLink2* const changes = link.ChangeLink()) Fire(changes->OnChange, *this, notice);
    });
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
