// Event lists, events and conditions in a tree over the real project server.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"

#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int32_t kAnalogLimits = 5, kUserLimits = 6;
constexpr std::int32_t kVirtualPoint = 3, kLreal = 3;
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

    // The project server goes, and the module has seen it go once its tables are closed.
    void LoseServer(TVelServerModule& module) {
        service.Kill();
        EXPECT_TRUE(RunUntil([&] { return !module.DataSet("CFG_EVENTS").Active(); }));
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

// An event shows its conditions whether loaded or not; once its module is disconnected it says why it has none,
// once, and does not connect the module again.
TEST_F(EventBranch, AnEventOfADisconnectedModuleTellsItsErrorOnceAndDoesNotConnectIt) {
    TEventsItem& events = NodeEvents();
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    ASSERT_NE(event, nullptr);
    event->LoadItems(false, false, false);
    ASSERT_GT(event->GetItemCount(), 0);
    event->ServerModule().Disconnect(/*notify=*/false);
    EXPECT_THROW(event->GetDataSet(), Exception);
    EXPECT_TRUE(event->Error());
    EXPECT_EQ(event->GetDataSet(), nullptr);
    EXPECT_FALSE(event->ServerModule().IsConnected());
}

// An event is shown before its conditions are loaded; once the module is disconnected neither its view nor its
// menus open them, which would dial the server from the main thread, and the empty view says why.
TEST_F(EventBranch, AnEventNotYetLoadedOfADisconnectedModuleShowsNoRowsAndDoesNotConnectIt) {
    TEventsItem& events = NodeEvents();
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    ASSERT_NE(event, nullptr);
    ASSERT_FALSE(event->ItemsLoaded());
    TVelServerModule& module = event->ServerModule();
    module.Disconnect(/*notify=*/false);

    TDataSet* const rows = event->GetDataSet();
    if (rows != nullptr) rows->Open();  // as the grid that shows them
    EXPECT_EQ(rows, nullptr);
    EXPECT_FALSE(event->Error());
    EXPECT_FALSE(module.IsConnected());
    EXPECT_EQ(event->GetEmptyText(), "Нет соединения с сервером проектов"_cp);

    // The window rebuilds the event's menus whenever it is idle: they read no conditions of the disconnected module.
    TMenuItem submenu;
    event->RebuildConditionMenu(submenu);
    EXPECT_FALSE(submenu.items.empty());
    EXPECT_FALSE(event->GetMainMenu(nullptr).empty());
    EXPECT_FALSE(module.IsConnected());
    EXPECT_FALSE(event->ItemsLoaded());
}

// The message of a failed load runs the loop, where the grid that shows the event asks for the same load again,
// or a refresh is asked: it neither dials the server a second time, nor tells the failure twice, nor takes back the
// error, which the empty view then shows.
TEST_F(EventBranch, AFailedLoadIsNotRunAgainFromItsOwnMessage) {
    TEventsItem& events = NodeEvents();
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    ASSERT_NE(event, nullptr);
    event->ServerModule().Disconnect(/*notify=*/false);
    service.Kill();
    source->OnError = [&](TObject&, const std::string& message, bool& handled) {
        errors.push_back(message);
        handled = true;
        if (errors.size() == 1) {
            event->LoadItems(false, false, false);
            event->LoadItems(false, true, false);
        }
    };
    event->LoadItems(false, false, false);
    EXPECT_TRUE(event->Error());
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0], testing::StartsWith(std::string{"Не удается загрузить список условий события:"_cp}));
    EXPECT_FALSE(event->ErrorText().empty());
    EXPECT_EQ(event->GetEmptyText(), event->ErrorText());
}

// The add-condition menu offers every kind while the conditions are not read: a kind the event holds once gives
// the condition it has already, and no second one is stored.
TEST_F(EventBranch, AddingAUniqueKindTheEventHasGivesTheConditionItHas) {
    TEventsItem& events = NodeEvents();
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    ASSERT_NE(event, nullptr);
    ASSERT_FALSE(event->ItemsLoaded());
    const std::string count =
        "SELECT COUNT(*) FROM CFG_CONDITIONS WHERE EVENT_ID = " + std::to_string(event->ItemId()) +
        " AND CONDITION_TYPE = " + std::to_string(kH);
    ASSERT_THAT(Lines(project, count), ElementsAre("1"));
    TConditionItem* const held = event->NewCondition(kH);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->ConditionType(), kH);
    EXPECT_THAT(Lines(project, count), ElementsAre("1"));
    EXPECT_THAT(errors, IsEmpty());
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

namespace velmora {
namespace {

// A node's lists take its events by their node, and its typed lists only those of their type: none of another node.
TEST_F(EventBranch, ANodesListsHoldItsOwnEventsEachTypedListThoseOfItsType) {
    constexpr std::int32_t kOtherType = 4;  // discrete value
    const std::int32_t elsewhere = project.AddNode("plc2");
    const std::int32_t foreign = project.Insert(
        "CFG_EVENTS", {{"EVENT_NAME", "Чужое"_cp}, {"EVENT_TYPE", kAnalogLimits}, {"NODE_ID", elsewhere}});
    TEventsItem& events = NodeEvents();
    TEventItem* const limits = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    TEventItem* const other = events.NewEvent(kOtherType, "Насос"_cp);
    ASSERT_NE(limits, nullptr);
    ASSERT_NE(other, nullptr);
    const auto eventsOf = [](TDataTreeItem& list) {
        list.LoadItems(false, true, false);
        std::vector<std::int32_t> ids;
        for (TDataTreeItem* const child : list.Items()) {
            if (child->ItemType() == item_type::kEvent) ids.push_back(child->ItemId());
        }
        std::ranges::sort(ids);
        return ids;
    };
    std::vector<std::int32_t> both{limits->ItemId(), other->ItemId()};
    std::ranges::sort(both);
    EXPECT_EQ(eventsOf(events), both);
    int typed = 0;
    for (TDataTreeItem* const child : std::vector{events.Items()}) {
        auto* const list = dynamic_cast<TEventListItem*>(child);
        if (list == nullptr) continue;
        ++typed;
        const std::int32_t type = list->EventType();
        const std::vector<std::int32_t> expected = type == kAnalogLimits ? std::vector{limits->ItemId()}
                                                   : type == kOtherType  ? std::vector{other->ItemId()}
                                                                         : std::vector<std::int32_t>{};
        EXPECT_EQ(eventsOf(*list), expected) << type;
    }
    EXPECT_GT(typed, 1);
    EXPECT_NE(foreign, 0);
    EXPECT_THAT(errors, IsEmpty());
}

// A load reads each row through fields found once for its pass; every item shows what reading its row by name shows,
// a null as 0, and a field found in other letters or not at all as by name.
TEST_F(EventBranch, ALoadShowsWhatReadingEachRowByNameShows) {
    TEventsItem& events = NodeEvents();
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    ASSERT_NE(event, nullptr);
    event->LoadItems(false, false, false);
    ASSERT_GT(event->GetItemCount(), 1) << "the default conditions";
    const std::int32_t limited = event->Items().front()->ItemId();
    TVelServerModule& module = *events.GetServerModule();
    const auto edit = [](TClientDataSet2& rows, std::string_view key, std::int32_t id, const auto& change) {
        ASSERT_TRUE(rows.Locate(key, id));
        rows.Edit();
        change(rows);
        rows.Post();
        rows.ApplyUpdates();
    };
    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    edit(conditions, "CONDITION_ID", limited, [](TDataSet& row) {
        row.FieldByName("LIMIT_VALUE").SetValue(42.5);
        row.FieldByName("SEVERITY").SetValue(3);
    });
    TClientDataSet2& eventRows = module.DataSet("CFG_EVENTS");
    edit(eventRows, "EVENT_ID", event->ItemId(),
         [](TDataSet& row) { row.FieldByName("DESCRIPTION").SetValue(std::string{"level"}); });
    event->ParentItem()->LoadItems(false, true, false);  // the list the event was made in
    event->LoadItems(false, true, false);
    EXPECT_THAT(errors, IsEmpty());

    ASSERT_TRUE(eventRows.Locate("EVENT_ID", event->ItemId()));
    EXPECT_EQ(event->ItemNo(), IntegerOf(eventRows, "EVENT_NO"));
    EXPECT_EQ(event->ItemName(), TextOf(eventRows, "EVENT_NAME"));
    EXPECT_EQ(TextOf(eventRows, "DESCRIPTION"), "level");
    EXPECT_EQ(event->GetItemDescription(), "level");
    EXPECT_EQ(event->EventType(), IntegerOf(eventRows, "EVENT_TYPE"));
    EXPECT_EQ(event->SourcePoint(), IntegerOf(eventRows, "SOURCE_POINT_ID"));
    EXPECT_EQ(event->StatePoint(), IntegerOf(eventRows, "STATE_POINT_ID"));

    bool sawLimit = false;
    for (TDataTreeItem* const child : event->Items()) {
        auto* const condition = dynamic_cast<TConditionItem*>(child);
        ASSERT_NE(condition, nullptr);
        ASSERT_TRUE(conditions.Locate("CONDITION_ID", condition->ItemId()));
        const TField* const limit = conditions.FindField("LIMIT_VALUE");
        EXPECT_EQ(condition->LimitValue(), limit == nullptr || limit->IsNull() ? 0.0 : limit->AsFloat());
        sawLimit = sawLimit || condition->LimitValue() == 42.5;
        EXPECT_EQ(condition->ItemNo(), IntegerOf(conditions, "CONDITION_NO"));
        EXPECT_EQ(condition->ItemName(), TextOf(conditions, "CONDITION_NAME"));
        EXPECT_EQ(condition->ConditionType(), IntegerOf(conditions, "CONDITION_TYPE"));
        EXPECT_EQ(condition->Severity(), IntegerOf(conditions, "SEVERITY"));
        EXPECT_EQ(condition->SourcePoint(), IntegerOf(conditions, "SOURCE_POINT_ID"));
        EXPECT_EQ(condition->StatePoint(), IntegerOf(conditions, "STATE_POINT_ID"));

        const RowFields fields{conditions, {"condition_no", "No_Such_Field", "limit_value"}};
        EXPECT_EQ(fields.Integer(0), IntegerOf(conditions, "CONDITION_NO"));
        EXPECT_EQ(fields.Integer(1), 0);
        EXPECT_EQ(fields.Text(1), "");
        EXPECT_EQ(fields.Float(2), condition->LimitValue());
    }
    EXPECT_TRUE(sawLimit);
}

// After the server came back a load reconnects the module with the conditions alone: a condition of an analog-limits
// event still shows the limit of the event's point, which it reads through the events and the points.
TEST_F(EventBranch, AConditionShowsItsPointsLimitAfterALoadThatReconnected) {
    TEventsItem& events = NodeEvents();
    TVelServerModule& module = *events.GetServerModule();
    const std::int32_t point = module.NewPoint(kVirtualPoint, kLreal, "level");
    TEventItem* const event = events.NewEvent(kAnalogLimits, "Уровень"_cp);
    ASSERT_NE(event, nullptr);
    module.SetEventSourcePoint(event->ItemId(), point);
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    module.RefreshDataSet(points);
    ASSERT_TRUE(points.Locate("POINT_ID", point));
    points.Edit();
    points.FieldByName("H_LIMIT").SetValue(80.0);
    points.Post();
    points.ApplyUpdates();
    const auto shownLimit = [&] {
        TDataSet* const rows = event->GetDataSet();
        if (rows == nullptr) return std::string{"no rows"};
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (rows->FieldByName("CONDITION_TYPE").AsInteger() == kH) return rows->FieldByName("LIMIT_VALUE").Text();
        }
        return std::string{"no H"};
    };
    event->LoadItems(false, false, false);
    ASSERT_EQ(shownLimit(), "80");

    LoseServer(module);
    const RunningService back;
    event->LoadItems(false, true, false);
    EXPECT_EQ(shownLimit(), "80");
    EXPECT_THAT(errors, IsEmpty());
}

// A kind of condition that may repeat is added without reading the event's conditions first: with the server gone
// the user is told that it cannot be reached, and once it is back the condition is added.
TEST_F(EventBranch, AddingARepeatableKindAfterTheServerWasLostTellsTheConnectionOrAddsIt) {
    TEventsItem& events = NodeEvents();
    TVelServerModule& module = *events.GetServerModule();
    TEventItem* const event = events.NewEvent(kUserLimits, "Уставка"_cp);
    ASSERT_NE(event, nullptr);
    event->LoadItems(false, false, false);
    const std::int32_t before = event->GetItemCount();
    LoseServer(module);

    EXPECT_THROW(event->NewCondition(kGreater), EAbort);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0], testing::StartsWith(std::string{
                               "Не удается создать условие события:\r\rОшибка соединения с сервером проектов"_cp}));
    EXPECT_THAT(errors[0], testing::Not(testing::HasSubstr("closed dataset")));

    errors.clear();
    const RunningService back;
    TConditionItem* const added = event->NewCondition(kGreater);
    EXPECT_THAT(errors, IsEmpty());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ConditionType(), kGreater);
    EXPECT_EQ(event->GetItemCount(), before + 1);
    // Stored: the insert has read its row back from the server.
    EXPECT_TRUE(module.DataSet("CFG_CONDITIONS").Locate("CONDITION_ID", added->ItemId()));
}

}  // namespace
}  // namespace velmora
