// Event lists, events and conditions in a tree over the real project server.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"

#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int32_t kAnalogLimits = 5;
constexpr std::int32_t kHH = 3, kH = 4, kLL = 7, kL = 8, kGreater = 11;

template <class Item>
Item* ChildOfType(TDataTreeItem& parent, std::int32_t itemType) {
    parent.LoadItems(false, false, false);
    for (TDataTreeItem* const child : parent.Items()) {
        if (child->ItemType() == itemType) return dynamic_cast<Item*>(child);
    }
    return nullptr;
}

TEST(ConditionOrder, LimitsGoFromTheOuterInwardAndReturnToNormalLast) {
    struct Case {
        ConditionOrderKey a, b;
        int expected;
    };
    const Case cases[] = {
        {{kHH, 90}, {kH, 80}, -1},
        {{kReturnToNormal, 0}, {kL, 20}, 1},
        {{kH, 95}, {kH, 80}, -1},                 // higher high limits first
        {{kL, 10}, {kL, 20}, -1},                 // lower low limits first
        {{kGreater, 5, 1}, {kGreater, 5, 3}, 1},  // same limit: the higher severity first
        {{kReturnToNormal, 0, 1}, {kReturnToNormal, 0, 9}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareConditions(c.a, c.b), c.expected) << c.a.type << " " << c.a.limit << " " << c.b.type;
    }
}

class EventBranch : public TreeTest {
protected:
    EventBranch() { RegisterProjectTreeBranches(); }
    // What the commands released goes as the loop would free it.
    ~EventBranch() override { FreeReleasedComponents(); }

    TEventsItem& NodeEvents() {
        node = project.AddNode("plc");
        auto* const nodes = ChildOfType<TNodeListItem>(OpenProject(), item_type::kNodeList);
        EXPECT_NE(nodes, nullptr);
        nodes->LoadItems(false, false, false);
        auto* const item = dynamic_cast<TNodeItem*>(nodes->FindChildById(node));
        EXPECT_NE(item, nullptr);
        auto* const events = ChildOfType<TEventsItem>(*item, item_type::kEvents);
        EXPECT_NE(events, nullptr);
        events->LoadItems(false, false, false);
        return *events;
    }

    std::int32_t node = 0;
};

TEST_F(EventBranch, AnAnalogLimitsEventGetsItsConditionsAndTheirOrder) {
    TEventsItem& events = NodeEvents();
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    ASSERT_NE(event, nullptr);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_TRUE(event->IsNodeLink());
    EXPECT_THAT(Lines(project, "SELECT TASK_ID FROM CFG_TASKS WHERE NODE_ID = " + std::to_string(node) +
                                   " AND TASK_ID IN (86, 87) ORDER BY 1"),
                ElementsAre("86", "87"));
    event->LoadItems(false, false, false);
    EXPECT_GT(event->GetItemCount(), 0) << "the default conditions";

    // The defaults go, and conditions H, HH, L, LL and return to normal come in a jumbled order.
    const std::string id = std::to_string(event->ItemId());
    auto& shown = *dynamic_cast<TClientDataSet2*>(event->GetDataSet());
    TStringList defaults;
    for (shown.First(); !shown.Eof(); shown.Next()) defaults.Add(BookmarkToStr(shown.GetBookmark()));
    event->DeleteConditions(defaults);
    EXPECT_EQ(event->GetItemCount(), 0);
    for (const std::int32_t type : {kH, kHH, kL, kLL, kReturnToNormal}) EXPECT_NE(event->NewCondition(type), nullptr);
    ASSERT_EQ(event->GetItemCount(), 5);
    event->ReorderConditions();
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(Lines(project, "SELECT CONDITION_TYPE, CONDITION_INDEX FROM CFG_CONDITIONS WHERE EVENT_ID = " + id +
                                   " ORDER BY CONDITION_INDEX"),
                ElementsAre("3 1", "4 2", "7 3", "8 4", "1 2147483647"));

    // An H condition is there already: its entry of the add-condition submenu is disabled.
    TMenuItem submenu;
    event->RebuildConditionMenu(submenu);
    for (const TMenuItem& entry : submenu.items) {
        if (entry.caption == "Предел H"_cp) {
            EXPECT_FALSE(entry.enabled);
        } else if (entry.caption == "Предел HHH"_cp) {
            EXPECT_TRUE(entry.enabled);
        }
    }
}

TEST_F(EventBranch, DeletingFromANodeListOnlyUnlinksAndAPasteGoesThroughOneTransaction) {
    TEventsItem& events = NodeEvents();
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Давление"_cp);
    ASSERT_NE(event, nullptr);
    const std::int32_t id = event->ItemId();
    const TStringList rows = event->OwnBookmark();
    const FieldLines payload = events.BuildEventPayload(rows);

    answers = {TModalResult::mrYes};
    event->DeleteItem();
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(Lines(project, "SELECT COALESCE(NODE_ID, 0) FROM CFG_EVENTS WHERE EVENT_ID = " + std::to_string(id)),
                ElementsAre("0"));
    EXPECT_EQ(events.FindChildById(id), nullptr);

    TEventItem* const pasted = events.PasteEvents(payload);
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted->ItemId(), id);
    EXPECT_THAT(
        Lines(project, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE EVENT_ID = " + std::to_string(pasted->ItemId())),
        ElementsAre(
            Lines(project, "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE EVENT_ID = " + std::to_string(id)).front()));
    FieldLines empty = payload;
    SetFieldLine(empty, "EventCount", "0");
    EXPECT_EQ(events.PasteEvents(empty), nullptr);
}

}  // namespace
}  // namespace velmora
