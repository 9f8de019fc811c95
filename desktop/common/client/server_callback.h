// Hands the project server's notifications, and a program's own notices of its edits, to whoever has linked to them.
// It is made by std::make_shared, and all but OnMessage belongs to the thread that runs its queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/common/client/receiver_list.h"
#include "platform/remote/callback_queue.h"
#include "server/interfaces/server_callback.h"

namespace velmora {

class TDataSet;
class TVelServerCallback;

struct TVelCallbackMessage {
    std::int32_t senderId = 0;
    std::int32_t msg = 0;  // a VELSERVERMESSAGE
    std::int32_t wParam = 0;
    std::int32_t lParam = 0;
    std::string sParam{};
};

enum class TreeTable {
    Nodes = 11,
    Tasks,
    Devices,
    Points,
    Programs,
    Schemes,
    Media,
    Aggregates,
    Archives,
    Users,
    Groups,
    Events,
    Conditions,
};

// A move is announced twice: with the old parent's ID negated, then with the new parent's.
enum class TreeChange { Changed = 1, Added = 2, Deleted = 3, NodeMoved = 4, DeviceMoved = 5, AggregateMoved = 7 };

constexpr int TreeChangeCode(TreeTable table, TreeChange change) {
    return static_cast<int>(table) * 10 + static_cast<int>(change);
}

inline constexpr int kModuleDisconnectedCode = 102;

struct ChangeNotice {
    TDataSet* dataSet = nullptr;
    int changeCode = 0;  // a TreeChangeCode or kModuleDisconnectedCode
    std::int32_t itemId = 0;
    std::int32_t parentId = 0;
    // Not 0 for the notices of one change sent together (ChangeNoticeBatch), and no other batch of the process has
    // it: whatever one of them gives a list to read again, the others of the batch find no newer.
    std::uint64_t batch = 0;
    // When the sender names them, the keys of the rows of dataSet that the change inserted, changed or deleted, and
    // no other row of any table changed: a list that a notice without an item would have read again whole may read
    // just these. Empty when the change does not name its rows.
    std::span<const std::int32_t> rows;
};

using TVelCallbackEvent = std::function<void(TVelServerCallback& sender, const TVelCallbackMessage& message)>;
using TVelChangeEvent = std::function<void(TVelServerCallback& sender, const ChangeNotice& notice)>;

class TVelCallbackLink2;

class TVelCallbackLink : public Receiver {
public:
    TVelCallbackEvent OnCallback;

    // The link as one that also takes change notices, or null.
    virtual TVelCallbackLink2* ChangeLink() { return nullptr; }
};

class TVelCallbackLink2 : public TVelCallbackLink {
public:
    // A link keyed by a change code takes the notices of that code that name a row (an item other than 0) only
    // while it holds the row's key; every other notice reaches it as it reaches any link. A code of 0 keys nothing.
    explicit TVelCallbackLink2(int keyedCode = 0) : keyedCode_{keyedCode} {}
    ~TVelCallbackLink2() override;

    TVelChangeEvent OnChange;

    TVelCallbackLink2* ChangeLink() override { return this; }

    int KeyedCode() const { return keyedCode_; }
    // Counted: a key held twice is held until it is dropped twice.
    void HoldKey(std::int32_t key);
    void DropKey(std::int32_t key);

private:
    friend class TVelServerCallback;

    int keyedCode_;
    std::unordered_map<std::int32_t, int> held_;  // key: how many times held
    // The callback whose index of keys lists the held ones, while it lives.
    TVelServerCallback* index_ = nullptr;
    std::weak_ptr<TVelServerCallback> indexAlive_;
};

class TVelServerCallback : public IVelServerCallback, public std::enable_shared_from_this<TVelServerCallback> {
public:
    explicit TVelServerCallback(std::shared_ptr<CallbackQueue> queue = CallbackQueue::Main())
        : queue_(std::move(queue)) {}

    TVelCallbackEvent OnCallback;  // after the links
    TVelChangeEvent OnChange;      // before the links; only its exceptions reach the caller

    void AddLink(TVelCallbackLink& link);
    void RemoveLink(TVelCallbackLink& link) { links_.Remove(link); }

    // From any thread; the message is dispatched from the queue.
    void OnMessage(std::int32_t senderId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                   const std::string& sParam) override;
    void DispatchCallback(const TVelCallbackMessage& message);
    void NotifyChange(TDataSet* dataSet, int changeCode, std::int32_t itemId, std::int32_t parentId,
                      std::span<const std::int32_t> rows = {});

private:
    friend class ChangeNoticeBatch;
    friend class TVelCallbackLink2;

    void IndexKey(TVelCallbackLink2& link, std::int32_t key);
    void UnindexKey(TVelCallbackLink2& link, std::int32_t key);
    void Unindex(TVelCallbackLink2& link);

    std::shared_ptr<CallbackQueue> queue_;
    ReceiverList links_;  // each marked with its keyed code
    // The keyed links that hold each key, in no order. A link that left the list may stay here until it is added
    // elsewhere or freed: only links in the list are called.
    std::unordered_map<std::int32_t, std::vector<TVelCallbackLink2*>> holders_;
    std::uint64_t batch_ = 0;  // of the notices being sent, 0 outside a batch
};

// While it lives, the notices of the callback are one batch: those of one change, sent after all of it is stored and
// the cached tables hold it, with nothing changed between them. Batches do not nest: an inner one joins the outer.
class ChangeNoticeBatch {
public:
    explicit ChangeNoticeBatch(TVelServerCallback& callback);
    ChangeNoticeBatch(const ChangeNoticeBatch&) = delete;
    ChangeNoticeBatch& operator=(const ChangeNoticeBatch&) = delete;
    ~ChangeNoticeBatch();

private:
    TVelServerCallback& callback_;
    bool outer_;
};

}  // namespace velmora
