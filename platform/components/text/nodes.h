// Stored text as a tree (docs/reference/stored-text.md), between the text and the objects. A value keeps its kind
// and its digits, so text to tree to text is exact.
#pragma once

#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/bytes.h"

namespace velmora {

enum class TValueKind {
    Integer,
    Real,
    Single,
    Currency,
    Date,
    Identifier,
    String,
    WideString,
    Set,
    List,
    Collection,
    Binary,
};

struct TItemNode;

struct TValueNode {
    TValueKind kind = TValueKind::Identifier;
    std::string text;  // a number without its letter, an identifier, a string (a wide one in CP1251) or bytes
    std::u16string wide;
    std::vector<TValueNode> elements;  // of a set or a list
    std::vector<TItemNode> items;      // of a collection

    static TValueNode Integer(std::int64_t value);
    static TValueNode Real(double value);
    static TValueNode Single(float value);
    static TValueNode Date(double value);
    static TValueNode Boolean(bool value);
    static TValueNode Identifier(std::string_view name);
    static TValueNode String(std::string_view text);
    static TValueNode List(std::vector<TValueNode> elements);
    static TValueNode Binary(ByteView bytes);

    // A value of another kind throws EPropertyError. An integer can be read as a real.
    std::int32_t AsInt() const;
    std::int64_t AsInt64() const;
    double AsReal() const;
    bool AsBoolean() const;
    const std::string& AsIdentifier() const;
    const std::string& AsString() const;
    const std::vector<TValueNode>& AsList() const;
    ByteView AsBinary() const;
    // Gives the node itself if it is of that kind.
    const TValueNode& Expect(TValueKind expected) const;

    bool operator==(const TValueNode& other) const;
};

struct TPropertyNode {
    std::string name;  // dotted for a sub-object's property
    TValueNode value;
    bool operator==(const TPropertyNode&) const = default;
};

struct TItemNode {
    std::optional<int> order;
    std::vector<TPropertyNode> properties;
    bool operator==(const TItemNode&) const = default;
};

// Room to gather a node's properties or elements in before they move, once, into a list of the size they came to:
// growing the node's own list as they come would move every one several times. Each thread keeps the lists that
// earlier nodes gave back, one for each level of nesting, and lends them out.
template <class Node>
class TNodeScratch {
public:
    TNodeScratch() {
        if (std::vector<std::vector<Node>>& pool = Pool(); !pool.empty()) {
            list_ = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~TNodeScratch() {
        list_.clear();
        try {
            Pool().push_back(std::move(list_));
        } catch (const std::bad_alloc&) {  // the room is only given up
        }
    }
    TNodeScratch(const TNodeScratch&) = delete;
    TNodeScratch& operator=(const TNodeScratch&) = delete;

    std::vector<Node>& List() { return list_; }
    std::vector<Node> Take() {
        std::vector<Node> taken{std::make_move_iterator(list_.begin()), std::make_move_iterator(list_.end())};
        list_.clear();
        return taken;
    }

private:
    static std::vector<std::vector<Node>>& Pool() {
        thread_local std::vector<std::vector<Node>> pool;
        return pool;
    }

    std::vector<Node> list_;
};

enum class TObjectKeyword { Object, Inherited, Inline };

struct TObjectNode {
    TObjectKeyword keyword = TObjectKeyword::Object;
    std::string name;
    std::string className;
    std::optional<int> position;  // among the parent's children
    std::vector<TPropertyNode> properties;
    std::vector<TObjectNode> children;
};

}  // namespace velmora
