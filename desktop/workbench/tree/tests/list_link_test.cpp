// Which lists a change notice reaches: a point's change goes to every list that follows all of them and to the
// devices and other lists that show the point at that moment, as a scan of their children would find.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/points/point_items.h"

namespace velmora {
namespace {

constexpr int kPointChanged = 141, kPointsDeleted = 143;
constexpr std::int32_t kKeys[] = {0, 1, 2, 3, 4, 5, 6};

class ListLinks : public testing::Test {
protected:
    ListLinks() {
        for (TWorkbenchListItem* const list :
             std::initializer_list<TWorkbenchListItem*>{first, points, second, event}) {
            Listen(*list, *callback);
        }
    }
    ~ListLinks() override { root->Free(); }

    // What the list hears, in place of its own handling.
    void Listen(TWorkbenchListItem& list, TVelServerCallback& to) {
        list.ChangeLink().OnChange = [this, &list](TVelServerCallback&, const ChangeNotice&) {
            heard.push_back(&list);
        };
        Leave(list);
        to.AddLink(list.ChangeLink());
        order[&to].push_back(&list);
    }
    void Leave(TWorkbenchListItem& list) {
        for (auto& [to, lists] : order) std::erase(lists, &list);
    }

    // The lists that a scan finds showing the point, in the order they joined: every point list, and any other that
    // has it as a child.
    std::vector<TWorkbenchListItem*> Showing(std::int32_t key, const TVelServerCallback& in) {
        std::vector<TWorkbenchListItem*> found;
        for (TWorkbenchListItem* const list : order[&in]) {
            const bool shows = std::ranges::any_of(list->Items(), [&](const TDataTreeItem* child) {
                return child->ItemType() == item_type::kPoint && child->ItemId() == key;
            });
            if (list == points || shows) found.push_back(list);
        }
        return found;
    }

    // Every key's change reaches those and only those; a change without a row, and a deletion, reach all.
    void ExpectReached(TVelServerCallback& in) {
        for (const std::int32_t key : kKeys) {
            heard.clear();
            in.NotifyChange(nullptr, kPointChanged, key, 0);
            EXPECT_EQ(heard, key == 0 ? order[&in] : Showing(key, in)) << "point " << key;
            heard.clear();
            in.NotifyChange(nullptr, kPointsDeleted, key, 0);
            EXPECT_EQ(heard, order[&in]) << "point " << key << " deleted";
        }
    }

    template <class Item>
    Item* Make(TDataTreeItem* parent, std::int32_t id) {
        auto* const item = TDataTreeItem::Create<Item>(parent);
        item->SetItemId(id);
        return item;
    }

    std::shared_ptr<TVelServerCallback> callback =
        std::make_shared<TVelServerCallback>(std::make_shared<CallbackQueue>());
    TDataTreeItem* root = TDataTreeItem::Create<TDataTreeItem>(nullptr);
    TDeviceItem* first = Make<TDeviceItem>(root, 101);
    TPointListItem* points = Make<TPointListItem>(root, 0);
    TDeviceItem* second = Make<TDeviceItem>(root, 102);
    TEventItem* event = Make<TEventItem>(root, 201);
    std::map<const TVelServerCallback*, std::vector<TWorkbenchListItem*>> order;
    std::vector<TWorkbenchListItem*> heard;
};

TEST_F(ListLinks, APointsChangeReachesWhoShowsItThroughEveryChangeOfTheChildren) {
    ExpectReached(*callback);

    // Made and then given its key, as a load claims it; made with its key and then attached, as a notice adopts it.
    TPointItem* const three = Make<TPointItem>(first, 3);
    auto* const four = TDataTreeItem::Create<TPointItem>(nullptr);
    four->SetItemId(4);
    four->SetParentItem(second);
    Make<TPointItem>(points, 3);
    Make<TDeviceItem>(first, 6);  // a child device of the same key is no point
    Make<TConditionItem>(event, 5);
    ExpectReached(*callback);

    // Two children of one key: the device shows it until both are gone.
    TPointItem* const again = Make<TPointItem>(first, 3);
    again->Free();
    ExpectReached(*callback);

    three->SetItemId(5);  // renamed
    ExpectReached(*callback);
    three->SetParentItem(second);  // moved
    ExpectReached(*callback);
    four->SetItemType(item_type::kDevice);  // no longer a point
    ExpectReached(*callback);
    four->SetItemType(item_type::kPoint);
    ExpectReached(*callback);
    Make<TPointItem>(first, 2);
    four->Free();
    ExpectReached(*callback);
    second->SetError(true, "gone");  // its children are cleared
    ExpectReached(*callback);
    Make<TPointItem>(second, 1);
    ExpectReached(*callback);
}

TEST_F(ListLinks, ALinkTakesItsKeysToAnotherCallbackAndEitherMayGoFirst) {
    Make<TPointItem>(first, 1);
    Make<TPointItem>(second, 2);
    auto other = std::make_shared<TVelServerCallback>(std::make_shared<CallbackQueue>());
    Listen(*first, *other);  // leaves the first callback
    Make<TPointItem>(first, 3);
    ExpectReached(*callback);
    ExpectReached(*other);

    second->ChangeLink().Detach();
    Leave(*second);
    ExpectReached(*callback);
    Listen(*second, *callback);  // last now
    ExpectReached(*callback);

    other.reset();  // before the device that held keys in it
    Make<TPointItem>(first, 4);
    Leave(*first);
    first->Free();
    ExpectReached(*callback);
    callback.reset();  // before the lists
}

// A callback made in one place with its count apart, as a shared pointer given an object made on its own keeps it:
// once the last owner goes the place is free while weak references still count.
alignas(TVelServerCallback) std::byte place[sizeof(TVelServerCallback)];

std::shared_ptr<TVelServerCallback> MakeInPlace() {
    return std::shared_ptr<TVelServerCallback>(new (place) TVelServerCallback{std::make_shared<CallbackQueue>()},
                                               [](TVelServerCallback* callback) { callback->~TVelServerCallback(); });
}

// A module's callback made anew where the last one stood, as a project opened again may get it: the lists that
// were listed in the one that went must be indexed afresh in the new one.
TEST_F(ListLinks, ACallbackMadeWhereAFreedOneStoodIndexesTheKeysAnew) {
    Make<TPointItem>(first, 1);
    Make<TPointItem>(second, 2);
    auto gone = MakeInPlace();
    const TVelServerCallback* const where = gone.get();
    Listen(*first, *gone);
    Listen(*second, *gone);
    ExpectReached(*gone);
    order.erase(gone.get());
    gone.reset();
    auto again = MakeInPlace();
    ASSERT_EQ(again.get(), where);
    Listen(*first, *again);
    Listen(*second, *again);
    ExpectReached(*again);
    Leave(*first);
    Leave(*second);
    first->ChangeLink().Detach();
    second->ChangeLink().Detach();
}

// Many random changes of the children and of the links, each followed by every key's notices.
TEST_F(ListLinks, RandomChangesKeepTheNoticesWhereAScanFindsThePoints) {
    std::mt19937 random{63};
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>{0, count - 1}(random); };
    auto other = std::make_shared<TVelServerCallback>(std::make_shared<CallbackQueue>());
    const std::vector<TWorkbenchListItem*> lists{first, points, second, event};
    const auto children = [&] {
        std::vector<TDataTreeItem*> all;
        for (TWorkbenchListItem* const list : lists) {
            for (TDataTreeItem* const child : list->Items()) all.push_back(child);
        }
        return all;
    };
    for (int step = 0; step < 400; ++step) {
        const std::vector<TDataTreeItem*> all = children();
        TDataTreeItem* const child = all.empty() ? nullptr : all[static_cast<std::size_t>(pick(int(all.size())))];
        TWorkbenchListItem* const list = lists[static_cast<std::size_t>(pick(int(lists.size())))];
        switch (pick(child != nullptr ? 8 : 2)) {
            case 0: Make<TPointItem>(list, kKeys[pick(7)]); break;
            case 1: {
                TVelServerCallback& to = pick(2) == 0 ? *callback : *other;
                if (std::ranges::find(order[&to], list) == order[&to].end()) Listen(*list, to);  // else kept in place
                break;
            }
            case 2: child->Free(); break;
            case 3: child->SetItemId(kKeys[pick(7)]); break;
            case 4: child->SetItemType(pick(2) == 0 ? item_type::kPoint : item_type::kDevice); break;
            case 5: child->SetParentItem(list); break;
            case 6:
                child->SetParentItem(nullptr);
                child->Free();
                break;
            case 7:
                list->ChangeLink().Detach();
                Leave(*list);
                break;
        }
        ExpectReached(*callback);
        ExpectReached(*other);
        if (HasFailure()) FAIL() << "at step " << step;
    }
}

}  // namespace
}  // namespace velmora
