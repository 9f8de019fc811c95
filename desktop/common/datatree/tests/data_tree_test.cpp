#include "desktop/common/datatree/data_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

// An item whose children come from a list of names, and whose loads can be made to fail.
class TNamesItem : public TDataTreeItem {
public:
    std::vector<std::string> names;
    int loads = 0;
    bool fail = false;

    void LoadItems(bool mode, bool loaded, bool recursive) override {
        if (loaded != ItemsLoaded()) return;
        ++loads;
        if (fail) throw Exception{"no"};
        ClearItems();
        for (const std::string& name : names) Create<TNamesItem>(this)->SetItemName(name);
        TDataTreeItem::LoadItems(mode, loaded, recursive);
    }
};

class TVetoItem : public TDataTreeItem {
public:
    bool PrepareRefresh(bool /*recursive*/) override { return false; }
};

template <class Root>
class TTestSource : public TDataTreeSource {
public:
    TDataTreeItem* CreateRootItem() override { return TDataTreeItem::Create<Root>(nullptr); }
};

struct Notice {
    const TDataTreeItem* item;
    bool childItems;
    bool operator==(const Notice&) const = default;
};

class DataTree : public ::testing::Test {
protected:
    void SetUp() override {
        link.OnChange = [this](TDataTreeItem* item, bool childItems) { notices.push_back({item, childItems}); };
        link.SetSource(source.Get());
        root = source->GetRootItem();
        notices.clear();
    }

    TDataTreeItem* Add(TDataTreeItem* parent, std::string_view name, std::int32_t id = 0) {
        auto* item = TDataTreeItem::Create<TDataTreeItem>(parent);
        item->SetItemName(name);
        item->SetItemId(id);
        return item;
    }

    static std::vector<std::string> Names(const TDataTreeItem& item) {
        std::vector<std::string> names;
        for (const TDataTreeItem* child : item.Items()) names.push_back(child->ItemName());
        return names;
    }

    Owned<TTestSource<TDataTreeItem>> source = NewOwned<TTestSource<TDataTreeItem>>();
    TDataTreeChangeLink link;
    TDataTreeItem* root = nullptr;
    std::vector<Notice> notices;
};

TEST_F(DataTree, NewItemHasTheDefaultCapabilitiesAndEditingWaitsForWritableSource) {
    TDataTreeItem* item = Add(root, "a");
    EXPECT_EQ(item->Capabilities().Bits(), 0x2000Cu);
    EXPECT_EQ(item->GetImageIndex(), -1);
    EXPECT_EQ(item->GetOverlayIndex(), -1);
    EXPECT_TRUE(item->GetVisible());
    EXPECT_FALSE(item->GetCut());
    EXPECT_TRUE(item->IsShownInTree());
    item->LoadItems(false, false, false);
    EXPECT_EQ(item->GetItemsCount(), 0);

    item->SetCapability(TDataTreeCapability::Rename, true);
    EXPECT_FALSE(item->CanRename());  // the source is read-only by default
    EXPECT_FALSE(source->CanEdit(item));
    source->SetReadOnly(false);
    EXPECT_TRUE(item->CanRename());
    EXPECT_TRUE(source->CanEdit(item));
    item->SetSelectedIndex(-1);
    item->SetImageIndex(4);
    EXPECT_EQ(item->GetSelectedIndex(), 4);
}

TEST_F(DataTree, ChangesInsideAnUpdateAreReportedOnceAtItsEnd) {
    TDataTreeItem* item = Add(root, "a");
    TDataTreeItem* grandchild = Add(item, "b");
    notices.clear();

    item->BeginUpdate();
    for (int i = 0; i < 9; ++i) item->SetImageIndex(i);
    item->Changed(true);
    EXPECT_TRUE(notices.empty());
    item->EndUpdate();
    EXPECT_EQ(notices, (std::vector<Notice>{{item, true}}));

    notices.clear();
    root->BeginUpdate();
    grandchild->SetItemName("c");
    grandchild->SetItemName("d");
    root->EndUpdate();
    EXPECT_EQ(notices, (std::vector<Notice>{{root, true}}));
}

TEST_F(DataTree, SettersReportOnlyRealChanges) {
    TDataTreeItem* item = Add(root, "a");
    notices.clear();
    item->SetCut(true);
    item->SetCut(true);
    item->SetItemName("a");
    EXPECT_EQ(notices, (std::vector<Notice>{{item, false}}));
    EXPECT_TRUE(item->Cut());

    notices.clear();
    item->SetVisible(false);
    EXPECT_EQ(notices, (std::vector<Notice>{{root, true}}));
}

TEST_F(DataTree, FreeingAChildReportsOneChildChangeOfItsParent) {
    TDataTreeItem* item = Add(root, "a");
    Add(item, "b");
    Add(item, "c");
    notices.clear();
    item->Free();
    EXPECT_EQ(notices, (std::vector<Notice>{{root, true}}));
    EXPECT_EQ(root->GetItemCount(), 0);
    EXPECT_THROW(root->GetItem(0), EListError);
}

TEST_F(DataTree, SetIndexClampsAndKeepsIndexesInStep) {
    TDataTreeItem* a = Add(root, "a");
    Add(root, "b");
    Add(root, "c");
    a->SetIndex(99);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"b", "c", "a"}));
    root->GetItem(1)->SetIndex(-5);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"c", "b", "a"}));
    for (int i = 0; i < root->GetItemCount(); ++i) {
        EXPECT_EQ(root->GetItem(i)->GetIndex(), i);
        EXPECT_EQ(root->IndexOfItem(root->GetItem(i)), i);
    }
    EXPECT_EQ(root->IndexOfItem(root), -1);
}

TEST_F(DataTree, SortModeChoosesBetweenIdsAndNames) {
    Add(root, "x", 5);
    Add(root, "z", 2);
    Add(root, "y", 9);
    source->SetSortMode(TDataTreeSortMode::ByItemId);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"z", "x", "y"}));
    source->SetSortMode(TDataTreeSortMode::ByDisplayName);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"x", "y", "z"}));
    notices.clear();
    EXPECT_EQ(root->SortItems(false), 0);  // already in order: nothing moves and nothing is reported
    EXPECT_TRUE(notices.empty());

    root->SetCapability(TDataTreeCapability::KeepOrder, true);
    root->GetItem(0)->SetIndex(2);
    EXPECT_EQ(root->SortItems(false), 0);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"y", "z", "x"}));
}

TEST_F(DataTree, ChildrenAddedAfterOrderedOnesSortAsAFullSortWould) {
    struct Case {
        std::vector<std::string> before, added;
    };
    const Case cases[] = {
        {{"b", "d", "f"}, {"e", "a", "g"}},  // the new ones last, as a load adds them
        {{"b", "d", "f"}, {}},               // in order already
        {{"d", "b", "f"}, {"a"}},            // out of order before the new ones as well
        {{"b", "d"}, {"d", "a"}},            // two alike: the quick sort decides
        {{}, {"c", "a", "b"}},
    };
    for (const Case& test : cases) {
        while (root->GetItemCount() > 0) root->GetItem(0)->Free();
        for (const std::string& name : test.before) Add(root, name);
        for (const std::string& name : test.added) Add(root, name);
        std::vector<std::string> expected = test.before;
        expected.insert(expected.end(), test.added.begin(), test.added.end());
        std::ranges::sort(expected);
        notices.clear();
        const std::uint64_t version = root->ChildrenVersion();
        const int moved = root->SortItems(false);
        EXPECT_EQ(Names(*root), expected);
        EXPECT_EQ(moved > 0, !notices.empty());
        EXPECT_EQ(root->ChildrenVersion(), version);  // an order changes no key
        for (int i = 0; i < root->GetItemCount(); ++i) EXPECT_EQ(root->GetItem(i)->GetIndex(), i);
    }
    const std::uint64_t version = root->ChildrenVersion();
    root->GetItem(0)->SetItemId(77);
    EXPECT_NE(root->ChildrenVersion(), version);
}

TEST_F(DataTree, ResortPutsAChildWhereItBelongs) {
    TDataTreeItem* only = Add(root, "m");
    EXPECT_EQ(root->FindSortPos(*only), -1);
    root->ResortItem(*only);
    EXPECT_EQ(only->GetIndex(), 0);

    Add(root, "b");
    Add(root, "d");
    root->SortItems(false);
    TDataTreeItem* moved = root->GetItem(0);  // "b"
    moved->SetItemName("e");
    root->ResortItem(*moved);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"d", "e", "m"}));
}

// A renamed child moves past the others either way, from anywhere, and every child keeps its own place.
TEST_F(DataTree, ResortMovesARenamedChildEitherWay) {
    struct Case {
        int from;
        std::string name;
        int to;
    };
    const Case cases[] = {{1, "e1", 4}, {4, "b1", 2}, {0, "z", 6}, {6, "0", 0}, {3, "d1", 3}, {5, "c1", 3}};
    for (const Case& test : cases) {
        while (root->GetItemCount() > 0) root->GetItem(0)->Free();
        for (const std::string_view name : {"a", "b", "c", "d", "e", "f", "g"}) Add(root, name);
        TDataTreeItem* const moved = root->GetItem(test.from);
        moved->SetItemName(test.name);
        root->ResortItem(*moved);
        EXPECT_EQ(moved->GetIndex(), test.to) << test.name;
        std::vector<std::string> expected = Names(*root);
        std::ranges::sort(expected);
        EXPECT_EQ(Names(*root), expected) << test.name;
        for (int i = 0; i < root->GetItemCount(); ++i) EXPECT_EQ(root->GetItem(i)->GetIndex(), i) << test.name;
    }
}

// The place of a renamed child is found among the others as they stand without it, in either order, for every place
// it may hold and names that equal another's.
TEST_F(DataTree, ASortPlaceIsFoundAmongTheOtherChildrenAsTheyStand) {
    const std::vector<std::string> names{"a", "b", "b", "d", "f"};
    for (const bool keepOrder : {false, true}) {
        root->SetCapability(TDataTreeCapability::KeepOrder, keepOrder);
        for (std::size_t at = 0; at < names.size(); ++at) {
            for (const std::string renamed : {"0", "a", "b", "c", "d", "f", "z"}) {
                while (root->GetItemCount() > 0) root->GetItem(0)->Free();
                for (const std::string& name : names) Add(root, name);
                TDataTreeItem* const child = root->GetItem(static_cast<int>(at));
                child->SetItemName(renamed);
                std::vector<std::string> others = names;
                others.erase(others.begin() + static_cast<std::ptrdiff_t>(at));
                const auto place = std::ranges::find_if(others, [&](const std::string& other) {
                    return keepOrder ? CompareStr(other, renamed) == 0 : CompareStr(other, renamed) >= 0;
                });
                const int expected = keepOrder && place == others.end() ? 0 : static_cast<int>(place - others.begin());
                EXPECT_EQ(root->FindSortPos(*child), expected) << keepOrder << " " << at << " " << renamed;
            }
        }
    }
}

TEST_F(DataTree, FindItemTextHonoursTheOptions) {
    TDataTreeItem* pumps = Add(root, "Pumps");
    TDataTreeItem* deep = Add(pumps, "Main pump");
    using enum TDataTreeFindOption;
    const TDataTreeFindParam name = TDataTreeFindParam::fpItemName;

    EXPECT_EQ(root->FindItemText("main", name, {}), deep);
    EXPECT_EQ(root->FindItemText("main", name, {foOnlyChildren}), nullptr);
    EXPECT_EQ(root->FindItemText("pump", name, {foWholeWord}), nullptr);
    EXPECT_EQ(root->FindItemText("main pump", name, {foWholeWord}), deep);
    EXPECT_EQ(root->FindItemText("main pump", name, {foWholeWord, foMatchCase}), nullptr);
    EXPECT_EQ(root->FindItemText("PUMPS", name, {foMatchCase}), nullptr);
    EXPECT_EQ(root->FindItemText("", name, {}), nullptr);

    deep->SetItemNo(7);
    EXPECT_EQ(root->FindItemValue(7, TDataTreeFindParam::fpItemNo, {}), deep);
    EXPECT_EQ(root->FindItem(static_cast<const TDataTreeItem*>(deep), TDataTreeFindParam::fpItem, {}), deep);
    const auto byNumber = [](const TDataTreeItem& child, const TDataTreeFindValue& value) {
        return child.ItemNo() == *static_cast<const int*>(std::get<const void*>(value));
    };
    const int seven = 7;
    EXPECT_EQ(root->FindItemData(&seven, {}, byNumber), deep);
}

TEST_F(DataTree, FindWithLoadingLoadsWhatItEnters) {
    auto* folder = TDataTreeItem::Create<TNamesItem>(root);
    folder->names = {"alpha", "beta"};
    TDataTreeItem* found =
        root->FindItemText("beta", TDataTreeFindParam::fpItemName, {TDataTreeFindOption::foLoadItems});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ParentItem(), folder);
    EXPECT_EQ(folder->loads, 1);
    EXPECT_EQ(root->FindItemText("gamma", TDataTreeFindParam::fpItemName, {}), nullptr);
}

TEST_F(DataTree, ExportListWritesOneLinePerChildBySeparatorOfTheExtension) {
    const auto folder = TemporaryFolder() / "data_tree_export";
    std::filesystem::create_directories(folder);
    TDataTreeItem* a = Add(root, "Pump");
    a->SetItemNo(1);
    a->SetItemDescription("Main");
    Add(root, "Valve")->SetItemNo(2);
    std::vector<std::string> errors;
    source->OnError = [&](TObject&, const std::string& message, bool& handled) {
        errors.push_back(message);
        handled = true;
    };

    root->ExportList(folder / "list.csv");
    std::ifstream csv{folder / "list.csv", std::ios::binary};
    EXPECT_EQ((std::stringstream{} << csv.rdbuf()).str(), "1,Pump,Main\r\n2,Valve,\r\n");
    source->ExportList(root, folder / "list.TXT");
    std::ifstream txt{folder / "list.TXT", std::ios::binary};
    EXPECT_EQ((std::stringstream{} << txt.rdbuf()).str(), "1\tPump\tMain\r\n2\tValve\t\r\n");

    root->ExportList(folder / "list.xml");
    EXPECT_FALSE(std::filesystem::exists(folder / "list.xml"));
    EXPECT_TRUE(errors.empty());
    root->ExportList(folder / "missing" / "list.csv");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Unable to export list. ")) << errors[0];
}

TEST_F(DataTree, RefreshReloadsTheLoadedPartAndAVetoSendsNothing) {
    auto names = NewOwned<TTestSource<TNamesItem>>();
    auto* top = static_cast<TNamesItem*>(names->GetRootItem());
    top->names = {"a"};
    top->LoadItems(false, false, false);
    int before = 0;
    int after = 0;
    TDataTreeChangeLink watcher;
    watcher.OnBeforeRefresh = [&](TDataTreeSource&) { ++before; };
    watcher.OnAfterRefresh = [&](TDataTreeSource&) {
        ++after;
        throw Exception{"a view failed"};  // goes to the exception handler; the refresh still ends
    };
    watcher.SetSource(names.Get());
    names->Refresh(false);
    EXPECT_EQ(top->loads, 2);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(names->RefreshCount(), 0);

    top->fail = true;
    EXPECT_THROW(names->Refresh(false), Exception);
    EXPECT_EQ(after, 2);

    auto vetoed = NewOwned<TTestSource<TVetoItem>>();
    vetoed->GetRootItem();
    watcher.SetSource(vetoed.Get());
    vetoed->Refresh(false);
    vetoed->Refresh(true);
    EXPECT_EQ(before, 2);
}

TEST_F(DataTree, ReplacingOrLosingTheRootIsReportedWithoutItem) {
    source->Refresh(true);
    EXPECT_EQ(notices, (std::vector<Notice>{{nullptr, false}}));
    EXPECT_EQ(source->RootItem(), nullptr);
    TDataTreeItem* fresh = source->GetRootItem();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetItemSource(), source.Get());

    notices.clear();
    fresh->Free();
    EXPECT_EQ(notices, (std::vector<Notice>{{nullptr, false}}));
    EXPECT_EQ(source->RootItem(), nullptr);
}

TEST_F(DataTree, ErrorsGoToTheHandlerOrAnErrorBox) {
    std::vector<TMessageBox> boxes;
    source->OnMessageBox = [&](TObject&, const TMessageBox& box, TModalResult& result) {
        boxes.push_back(box);
        result = TModalResult::mrOk;
    };
    EXPECT_TRUE(source->ErrorFmt("Failed: %s", "disk"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed: disk");
    EXPECT_EQ(boxes[0].icon, TMessageIcon::Error);
    EXPECT_TRUE(source->ErrorMsgFmt("%s", EAbort{}, "quiet"));
    EXPECT_EQ(boxes.size(), 1u);

    source->OnError = [](TObject&, const std::string&, bool& handled) { handled = false; };
    EXPECT_FALSE(source->ErrorMsg("x"));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DataTree, ModifiedWhenAnyDescendantCanSave) {
    source->SetReadOnly(false);
    TDataTreeItem* deep = Add(Add(root, "a"), "b");
    EXPECT_FALSE(source->IsModified(nullptr));
    deep->SetCapability(TDataTreeCapability::Save, true);
    EXPECT_TRUE(source->IsModified(nullptr));
}

TEST_F(DataTree, SetErrorClearsTheChildren) {
    TDataTreeItem* item = Add(root, "a");
    Add(item, "b");
    item->SetError(true, "unreachable");
    EXPECT_EQ(item->GetItemCount(), 0);
    EXPECT_FALSE(item->ItemsLoaded());
    EXPECT_EQ(item->ErrorText(), "unreachable");
}

TEST_F(DataTree, DestroyingTheSourceDetachesItsLinks) {
    bool gone = false;
    link.OnSourceFreed = [&] { gone = true; };
    source.Reset();
    EXPECT_TRUE(gone);
    EXPECT_EQ(link.Source(), nullptr);
}

}  // namespace
}  // namespace velmora
