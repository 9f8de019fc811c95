#include <gtest/gtest.h>

#include "desktop/designer/model/hashed_list.h"
#include "desktop/designer/model/notify_center.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/components/filer.h"

namespace velmora {
namespace {

class TNamedItem : public TMarkedComponent {
    VELMORA_CLASS(TNamedItem, TMarkedComponent)

    std::string GetItemName() const override { return itemName_; }
    void SetItemName(std::string_view name) override {
        itemName_ = name;
        NameChanged();
    }

private:
    std::string itemName_;
};

VELMORA_DESCRIBE(TNamedItem) {
    c.Property("ItemName", &TNamedItem::GetItemName, &TNamedItem::SetItemName);
    c.Property("ObjectMark", &TNamedItem::ObjectMark, &TNamedItem::SetObjectMark);
}

TEST(ChangePersistent, BracketFiresOnceAndANestedBeginForgetsEarlierChanges) {
    TChangePersistent object;
    int fired = 0;
    object.OnChange = [&](TObject&) { ++fired; };
    object.BeginUpdate();
    object.SetChanged(true);
    object.SetChanged(true);
    object.EndUpdate();
    object.EndUpdate();
    EXPECT_EQ(fired, 1);

    object.BeginUpdate();
    object.SetChanged(true);
    object.BeginUpdate();
    object.EndUpdate();
    object.EndUpdate();
    object.SetChanged(false);
    EXPECT_EQ(fired, 1);

    ChangeState full{.changeCount = INT32_MAX};
    EXPECT_TRUE(full.SetChanged(true));
    EXPECT_EQ(full.changeCount, 1);
}

TEST(ChangeComponent, ChangeTravelsUpAndItsHandlerMayFreeTheWholeChain) {
    const auto root = NewOwned<TChangeComponent>();
    auto* const middle = New<TChangeComponent>(root.Get());
    auto* const leaf = New<TChangeComponent>(middle);
    std::string order;
    leaf->OnChange = [&](TObject&) { order += "leaf "; };
    root->OnChange = [&](TObject&) { order += "root "; };
    leaf->SetChanged(true);
    EXPECT_EQ(order, "leaf root ");
    EXPECT_TRUE(middle->IsChanged());

    leaf->OnChange = [&](TObject&) { root->Free(); };
    leaf->SetChanged(true);
    EXPECT_FALSE(root);
    EXPECT_EQ(order, "leaf root ");
}

TEST(ChangeComponent, SnapshotAlwaysHoldsTheDesignPosition) {
    const auto component = NewOwned<TChangeComponent>();
    component->SetDesignPosition({.left = 8});
    EXPECT_EQ(ComponentToText(*component), "object TChangeComponent\r\n  Left = 8\r\nend\r\n");
    const StoreAllPropertiesSection section;
    EXPECT_EQ(ComponentToText(*component),
              "object TChangeComponent\r\n  Tag = 0\r\n  Left = 8\r\n  Left = 8\r\n  Top = 0\r\nend\r\n");
}

TEST(HashedList, IndexesFollowRenamesMovesAndFreesAndSurviveStorage) {
    RegisterClasses<THashedList, TNamedItem>();
    const auto list = NewOwned<THashedList>();
    for (const char* name : {"a", "b", "c", ""}) New<TNamedItem>(list.Get())->SetItemName(name);
    const std::string markOfC = list->Item(2).ObjectMark();
    EXPECT_EQ(list->IndexOfName(" B "), 1);
    EXPECT_EQ(list->IndexOfName("  "), -1);
    EXPECT_EQ(list->IndexOfMark(markOfC), 2);

    list->Move(2, 0);
    list->FindByName("a")->Free();
    list->FindByName("b")->SetObjectMark("mark");
    EXPECT_EQ(list->FindByMark(markOfC)->ComponentIndex(), 0);
    EXPECT_FALSE(list->ContainsName("a"));

    const auto copy = TextToComponent(ComponentToText(*list));
    const auto& read = As<THashedList>(*copy);
    EXPECT_EQ(read.GetCount(), 3);
    EXPECT_EQ(read.IndexOfMark(markOfC), 0);
    EXPECT_EQ(read.FindByMark("MARK"), read.FindByName("b"));
}

TEST(NotifyCenter, ChannelSelectsLinksAndHandlersMayBroadcastAddAndRemove) {
    std::string heard;
    TNotifyLink first;
    auto doomed = std::make_unique<TNotifyLink>();
    TNotifyLink silent;
    TNotifyLink late;
    doomed->OnNotify = [&](DesignEvent, const TDesignNotifyRec&) { heard += "doomed "; };
    late.Channel = NewNotifyChannel();
    late.OnNotify = [&](DesignEvent, const TDesignNotifyRec& data) { heard += data.value.AsString(); };
    first.OnNotify = [&](DesignEvent code, const TDesignNotifyRec&) {
        heard += "first ";
        doomed.reset();
        GetNotifyCenter().AddLink(late);
        NotifyDesignEvent(late.Channel, code, nullptr, nullptr, nullptr, "inner");
    };
    for (TNotifyLink* link : {&first, &first, doomed.get(), &silent}) GetNotifyCenter().AddLink(*link);

    NotifyDesignEvent(kEveryChannel, DesignEvent::Modified, nullptr, nullptr, nullptr, "outer");
    EXPECT_EQ(heard, "first inner");
}

}  // namespace
}  // namespace velmora
