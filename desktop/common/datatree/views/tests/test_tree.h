// A data tree described by a table of names: each name lists its children, and a name that is listed has children to
// load. Reloads keep the items whose names remain, as the real sources keep theirs by key.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/common/datatree/data_tree.h"

namespace velmora {

struct TestTree {
    std::map<std::string, std::vector<std::string>> children;  // "" is the root
    std::set<std::string> failing;
    std::map<std::string, int> numbers;
    std::vector<std::string> renames;
    bool applyRenames = false;
    bool keepsErrors = false;  // a failed load marks the item and tells nobody, as the project's lists do
    int loads = 0;
    int failures = 0;
    std::function<void(const std::string& name)> onLoad;
    std::function<void(TDataTreeItem& target, TComponent& dragged)> onDrop;
    IDataTreeView* menuView = nullptr;  // the view that asked an item for its menu last
};

class TTestTreeItem : public TDataTreeItem {
public:
    explicit TTestTreeItem(TestTree* tree) : tree_{tree} {}

    void Describe(std::string_view name) {
        SetItemName(name);
        SetCapability(TDataTreeCapability::HasChildren, tree_->children.contains(std::string{name}));
        if (const auto number = tree_->numbers.find(std::string{name}); number != tree_->numbers.end()) {
            SetItemNo(number->second);
        }
    }

    void LoadItems(bool mode, bool loaded, bool recursive) override {
        if (tree_->keepsErrors && loaded && Error()) {
            SetError(false, {});
            return;
        }
        if (loaded != ItemsLoaded()) return;
        ++tree_->loads;
        if (tree_->onLoad) tree_->onLoad(ItemName());
        if (tree_->failing.contains(ItemName())) {
            ++tree_->failures;
            if (!tree_->keepsErrors) throw Exception{"cannot load " + ItemName()};
            SetError(true, "cannot load " + ItemName());
            return;
        }
        BeginUpdate();
        std::unordered_map<std::string, TDataTreeItem*> old;
        for (TDataTreeItem* child : Items()) old[child->ItemName()] = child;
        const std::vector<std::string>& names = tree_->children[ItemName()];
        for (const std::string& name : names) {
            TDataTreeItem* child = old.contains(name) ? old[name] : Create<TTestTreeItem>(this, tree_);
            old.erase(name);
            static_cast<TTestTreeItem*>(child)->Describe(name);
            child->SetIndex(static_cast<int>(&name - names.data()));
        }
        for (const auto& [name, child] : old) child->Free();
        TDataTreeItem::LoadItems(mode, loaded, recursive);
        EndUpdate();
    }

    std::vector<TMenuItem> GetMainMenu(IDataTreeView* view) override {
        tree_->menuView = view;
        return {};
    }

    void DragDrop(TComponent& source) override {
        if (tree_->onDrop) tree_->onDrop(*this, source);
    }

    void RenameItem(std::string_view newName) override {
        tree_->renames.emplace_back(newName);
        if (tree_->applyRenames) SetItemName(newName);
    }

private:
    TestTree* tree_;
};

class TTestTreeSource : public TDataTreeSource {
public:
    explicit TTestTreeSource(TestTree* tree) : tree_{tree} {}

    TDataTreeItem* CreateRootItem() override {
        auto* root = TDataTreeItem::Create<TTestTreeItem>(nullptr, tree_);
        root->Describe("");
        return root;
    }

private:
    TestTree* tree_;
};

}  // namespace velmora
