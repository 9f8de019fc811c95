#include "platform/components/component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/collation.h"
#include "platform/base/ident_map.h"
#include "platform/base/number_text.h"
#include "platform/components/class_builder.h"
#include "platform/components/tests/sample/sample_classes.h"

namespace velmora::sample {
namespace {

class TProbe : public TComponent {
public:
    std::function<void(TComponent&, TOperation)> onNotice = [](TComponent&, TOperation) {};

protected:
    void Notification(TComponent& component, TOperation operation) override { onNotice(component, operation); }
};

class TUnstartable : public TComponent {
    void Init() override {
        New<TShape>(this);
        throw Exception{"Cannot start"};
    }
};

TEST(Component, OwnerHearsOfAChildWithItsFinalTypeAndAgainWhileItIsWhole) {
    const auto owner = NewOwned<TProbe>();
    std::vector<std::string> heard;
    owner->onNotice = [&](TComponent& child, TOperation) {
        heard.push_back(std::string{child.ClassName()} + std::to_string(child.ComponentCount()) + child.Name());
    };
    const Ref<TSheet> sheet = New<TSheet>(owner.Get());
    const Ref<TLegend> legend = sheet->legend;
    sheet->SetName("A");
    sheet->Free();
    EXPECT_EQ(heard, (std::vector<std::string>{"TSheet0", "TSheet1A"}));
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(legend);
    EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(Component, NoticesMayFreeTheSubjectTheReceiverAndTheirOwner) {
    const auto root = NewOwned<TComponent>();
    const Ref<TProbe> owner = New<TProbe>(root.Get());
    TProbe* const subscriber = New<TProbe>(owner);
    TComponent* const subject = New<TComponent>(owner);
    subject->FreeNotification(*subscriber);
    subscriber->onNotice = [&](TComponent& leaving, TOperation) {
        leaving.Free();
        subscriber->Free();
        owner->Free();
        EXPECT_TRUE(subscriber->IsDestroying());
    };
    subject->Free();
    EXPECT_FALSE(owner);
    EXPECT_EQ(root->ComponentCount(), 0);
}

TEST(Component, OneThatIsRefusedOrFailsToStartLeavesNothingBehind) {
    const auto owner = NewOwned<TProbe>();
    EXPECT_THROW(New<TUnstartable>(owner.Get()), Exception);
    owner->onNotice = [](TComponent& child, TOperation) { child.Free(); };
    EXPECT_EQ(New<TSheet>(owner.Get()), nullptr);
    EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(Component, ReleaseWaitsForTheLoopAndToleratesAnEarlierFree) {
    const auto owner = NewOwned<TComponent>();
    const Ref<TComponent> late = New<TComponent>(owner.Get());
    TComponent* const early = New<TComponent>(owner.Get());
    late->Release();
    early->Release();
    early->Free();
    EXPECT_TRUE(late);
    FreeReleasedComponents();
    EXPECT_FALSE(late);
}

TEST(Component, NamesAreUniquePerOwnerAndFoundAtAnyDepthAfterMovesAndRenames) {
    const auto root = NewOwned<TSheet>();
    const auto other = NewOwned<TSheet>();
    TShape& group = AddShape(*root, "Group");
    TComponent* const inner = New<TComponent>(&group);
    inner->SetName("Inner");
    EXPECT_THROW(AddShape(*root, "GROUP"), EComponentError);
    EXPECT_THROW(inner->SetName("1st"), EComponentError);
    EXPECT_THROW(inner->InsertComponent(*root), EComponentError);
    EXPECT_EQ(root->FindNestedComponent("inner"), inner);
    EXPECT_EQ(root->FindComponent("Inner"), nullptr);

    other->InsertComponent(group);
    EXPECT_FALSE(root->HasNestedComponent("Inner"));
    inner->SetName("Renamed");
    EXPECT_FALSE(other->HasNestedComponent("Inner"));
    EXPECT_EQ(other->FindNestedComponent("Renamed"), inner);
}

// The owners' name indexes answer as a walk over what they own, after components are made, named, renamed, moved
// between owners with what they own, and freed in any order, the indexes growing and emptying again.
TEST(Component, NameIndexesAnswerAsAWalkAfterEveryKindOfChange) {
    const auto root = NewOwned<TComponent>();
    root->SetName("Root");
    std::vector<Ref<TComponent>> live;
    std::mt19937 random{20261230};
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>{0, count - 1}(random);
    };
    const auto someName = [&] {
        std::string name = (pick(2) == 0 ? "Item" : "ITEM") + std::to_string(pick(400));
        return pick(20) == 0 ? std::string{"root"} : name;
    };
    const auto anyOwner = [&]() -> TComponent* {
        std::erase_if(live, [](const Ref<TComponent>& component) { return !component; });
        return live.empty() || pick(3) == 0 ? root.Get() : live[pick(live.size())].Get();
    };
    const std::function<bool(const TComponent&, std::string_view)> holds = [&](const TComponent& holder,
                                                                               std::string_view name) {
        return std::ranges::any_of(holder.Components(), [&](const TComponent* owned) {
            return EqualsNoCase(owned->Name(), name) || holds(*owned, name);
        });
    };
    const auto check = [&](int step) {
        std::vector<TComponent*> holders{root.Get()};
        for (const Ref<TComponent>& component : live) {
            if (component) holders.push_back(component.Get());
        }
        const auto below = [](const TComponent& holder, const TComponent* component) {
            for (; component != nullptr; component = component->Owner()) {
                if (component == &holder) return true;
            }
            return false;
        };
        for (TComponent* const holder : holders) {
            for (int number = 0; number <= 406; number += 7) {  // the last asks for the root's own name
                const std::string name = number < 400 ? "iTem" + std::to_string(number) : std::string{"rOOT"};
                TComponent* owned = nullptr;
                for (TComponent* const each : holder->Components()) {
                    if (EqualsNoCase(each->Name(), name)) owned = each;
                }
                ASSERT_EQ(holder->FindComponent(name), owned) << step << " " << name;
                const bool has = EqualsNoCase(holder->Name(), name) || holds(*holder, name);
                ASSERT_EQ(holder->HasNestedComponent(name), has) << step << " " << name;
                // The one found bears the name and is the holder or below it: the holder first, then an owned one.
                TComponent* const nested = holder->FindNestedComponent(name);
                ASSERT_EQ(nested != nullptr, has) << step << " " << name;
                if (nested == nullptr) continue;
                ASSERT_TRUE(EqualsNoCase(nested->Name(), name) && below(*holder, nested)) << step << " " << name;
                if (EqualsNoCase(holder->Name(), name)) {
                    ASSERT_EQ(nested, holder) << step << " " << name;
                } else if (owned != nullptr) {
                    ASSERT_EQ(nested, owned) << step << " " << name;
                }
            }
        }
    };
    for (int step = 0; step < 6000; ++step) {
        const bool emptying = step / 1500 % 2 == 1;
        const std::size_t kind = pick(emptying ? 3 : 5);
        try {
            if (kind == 0) {
                std::erase_if(live, [](const Ref<TComponent>& component) { return !component; });
                if (!live.empty()) live[pick(live.size())]->Free();
            } else if (kind == 1) {
                if (TComponent* const component = anyOwner(); component != root.Get())
                    component->SetName(pick(4) == 0 ? std::string{} : someName());
            } else if (kind == 2) {
                TComponent* const component = anyOwner();
                TComponent* const owner = anyOwner();
                if (component != root.Get()) owner->InsertComponent(*component);
            } else {
                TComponent* const component = New<TComponent>(anyOwner());
                live.emplace_back(component);
                component->SetName(someName());
            }
        } catch (const EComponentError&) {
            // A name in use, or an owner below the component: refused and left as it was.
        }
        if (step % 100 == 0) check(step);
    }
    check(6000);
}

TEST(Property, EveryKindGoesThroughItsDescriptorAsText) {
    const auto sheet = NewOwned<TSheet>();
    const std::pair<const char*, const char*> cases[] = {
        {"Caption", "text"}, {"Scale", "0.25"},           {"Color", "clBtnFace"}, {"Visible", "False"},
        {"Form", "fmStar"},  {"Forms", "[fmBox,fmStar]"}, {"Mask", "4294967295"}, {"Serial", "18446744073709551615"},
        {"Lines", "a\r\n"},
    };
    for (const auto& [name, text] : cases) {
        const PropertyInfo& property = *sheet->Class().FindProperty(name);
        property.SetText(*sheet, text);
        EXPECT_EQ(property.GetText(*sheet), text);
        EXPECT_FALSE(property.IsDefault(*sheet)) << name;
    }
    EXPECT_THROW(sheet->Class().FindProperty("Form")->SetOrdinal(*sheet, 256), EPropertyError);
    EXPECT_THROW(sheet->Class().FindProperty("Scale")->SetOrdinal(*sheet, 1), EPropertyError);
    EXPECT_THROW(sheet->Class().FindProperty("Buddy")->SetObject(*sheet, sheet->legend), EPropertyError);
    EXPECT_TRUE(sheet->Class().FindProperty("Legend")->IsDefault(*sheet));
}

TEST(Property, AnOrdinalIsANumberWhereItReadsAsOneAndElseANameOfItsType) {
    const TypeInfo& form = TShape::StaticClass().FindProperty("Form")->Type();
    const auto expected = [&](std::string_view text) -> std::optional<std::int64_t> {
        if (const auto number = TryStrToInt64(text)) return number;
        return LookupIdent(text, form.names);
    };
    for (const std::string_view text : {"fmStar", "FMSTAR", "fmBox", "fm", "fmStar1", "_1", "x1F", "1", " 2", "\t3",
                                        "-1", "+3", "$1F", "0x1F", "1fmStar", "", " ", "9223372036854775808"}) {
        if (const auto value = expected(text)) {
            EXPECT_EQ(TextToOrdinal(form, text), *value) << text;
        } else {
            EXPECT_THROW(TextToOrdinal(form, text), EPropertyError) << text;
        }
    }
}

TEST(Property, NamesAreFoundInAnyLetterCaseAndOnlyWhole) {
    const auto linear = [](const ClassInfo& info, std::string_view name) -> const PropertyInfo* {
        for (const PropertyInfo& property : info.Properties()) {
            if (EqualsNoCase(property.Name(), name)) return &property;
        }
        return nullptr;
    };
    for (const ClassInfo* const info : {&TSheet::StaticClass(), &TShape::StaticClass(), &TComponent::StaticClass()}) {
        std::vector<std::string> names{"", "Gone", "W", "Widt", "Widths", "Wxdth", "Font.Name", "Caption "};
        for (const PropertyInfo& property : info->Properties()) {
            names.emplace_back(property.Name());
            names.push_back(ToUpper(property.Name()));
            names.push_back(ToLower(property.Name()));
        }
        for (const std::string& name : names) EXPECT_EQ(info->FindProperty(name), linear(*info, name)) << name;
    }
    EXPECT_NE(TSheet::StaticClass().FindProperty("wIDTH"), nullptr);

    // A text asks for the properties of objects alike in the same order, interleaved with those of their
    // sub-objects: runs of the same names, with some left out or asked twice running, in other letter case or unknown,
    // across classes.
    const ClassInfo* const classes[] = {&TSheet::StaticClass(), &TShape::StaticClass(), &TComponent::StaticClass()};
    std::mt19937 random{63};
    for (int object = 0; object < 300; ++object) {
        const ClassInfo& info = *classes[random() % std::size(classes)];
        for (const PropertyInfo& property : info.Properties()) {
            std::string name{property.Name()};
            switch (random() % 10) {
                case 0: continue;
                case 1: name = ToLower(name); break;
                case 2: name += 'x'; break;
                case 3: name = std::string{classes[random() % std::size(classes)]->Properties().front().Name()}; break;
                case 4: ASSERT_EQ(info.FindProperty(name), linear(info, name)) << "asked twice running"; break;
                default: break;
            }
            ASSERT_EQ(info.FindProperty(name), linear(info, name)) << info.Name() << '.' << name;
        }
    }
}

TEST(Persistent, AssignCopiesDeeplyButNotTheName) {
    const auto source = NewOwned<TSheet>();
    source->SetName("Source");
    source->font.SetSize(12);
    source->zones.Add().limit = 5;
    source->lines.Add("line");
    source->legend->rows = 3;

    const auto copy = NewOwned<TSheet>();
    copy->Assign(*source);
    EXPECT_EQ(copy->Name(), "");
    EXPECT_EQ(copy->font.Height(), -16);
    EXPECT_EQ(copy->zones[1].limit, 5);
    EXPECT_EQ(copy->lines, source->lines);
    EXPECT_EQ(copy->legend->rows, 3);
    EXPECT_THROW(copy->font.Assign(*source), EConvertError);
}

class TCountingZones : public TCollectionOf<TZone> {
public:
    std::string log;

private:
    void Added(TCollectionItem&) override { log += '+'; }
    void Deleting(TCollectionItem& item) override { log += '-' + std::to_string(item.Index()); }
    void Update(TCollectionItem*) override { log += '!'; }
};

TEST(Collection, HooksSeeEachItemAndABracketUpdatesOnce) {
    TCountingZones zones;
    zones.SetCount(2);
    const Ref<TZone> inserted = &zones.Insert(0);
    EXPECT_EQ(inserted->GetNamePath(), "TCollection[0]");
    EXPECT_EQ(zones.FindItemID(inserted->ID()), inserted);
    for (const TZone& zone : zones.Items()) EXPECT_EQ(zone.Collection(), &zones);
    zones.Clear();
    EXPECT_EQ(zones.log, "++!+!!-2-1-0!");
    EXPECT_FALSE(inserted);
}

TEST(Color, BrightnessIsClampedPerPartAndSystemColoursAreResolvedFirst) {
    EXPECT_EQ(AdjustColorBrightness(TColor{0xFF8000}, 200), TColor{0xFFFFC8});
    EXPECT_EQ(AdjustColorBrightness(TColor{0xFF8000}, -200), TColor{0x370000});
    EXPECT_EQ(AdjustColorBrightness(clWindow, -1), TColor{0xFEFEFE});
}

}  // namespace
}  // namespace velmora::sample
