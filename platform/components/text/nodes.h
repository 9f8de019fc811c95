// Stored text as a tree (docs/reference/stored-text.md), between the text and the objects. A value keeps its kind
// and its digits, so text to tree to text is exact.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/components/text/node_memory.h"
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

// The characters of a wide string as written. Only such values have any, and the others keep a pointer's room for it.
class TWideText {
public:
    TWideText() noexcept = default;
    TWideText(const TWideText& other) : units_{Copy(other)} {}
    TWideText(TWideText&&) noexcept = default;
    TWideText& operator=(const TWideText& other) {
        if (this != &other) units_ = Copy(other);
        return *this;
    }
    TWideText& operator=(TWideText&&) noexcept = default;
    TWideText& operator=(std::u16string units) {
        Units() = std::move(units);
        return *this;
    }
    TWideText& operator+=(std::u16string_view more) {
        Units() += more;
        return *this;
    }
    TWideText& operator+=(char16_t unit) {
        Units() += unit;
        return *this;
    }

    operator std::u16string_view() const noexcept {
        return units_ ? std::u16string_view{*units_} : std::u16string_view{};
    }
    std::size_t size() const noexcept { return std::u16string_view{*this}.size(); }
    const char16_t* begin() const noexcept { return std::u16string_view{*this}.data(); }
    const char16_t* end() const noexcept { return begin() + size(); }

    friend bool operator==(const TWideText& left, const TWideText& right) noexcept {
        return std::u16string_view{left} == std::u16string_view{right};
    }

private:
    static std::unique_ptr<std::u16string> Copy(const TWideText& other) {
        return other.units_ ? std::make_unique<std::u16string>(*other.units_) : nullptr;
    }
    std::u16string& Units() {
        if (!units_) units_ = std::make_unique<std::u16string>();
        return *units_;
    }

    std::unique_ptr<std::u16string> units_;
};

struct TValueNode {
    TValueKind kind = TValueKind::Identifier;
    std::string text;  // a number without its letter, an identifier, a string (a wide one in CP1251) or bytes
    TWideText wide;
    TTreeList<TValueNode> elements;  // of a set or a list
    TTreeList<TItemNode> items;      // of a collection

    static TValueNode Integer(std::int64_t value);
    static TValueNode Real(double value);
    static TValueNode Single(float value);
    static TValueNode Date(double value);
    static TValueNode Boolean(bool value);
    static TValueNode Identifier(std::string_view name);
    static TValueNode String(std::string_view text);
    static TValueNode List(TTreeList<TValueNode> elements);
    static TValueNode Binary(ByteView bytes);

    // A value of another kind throws EPropertyError. An integer can be read as a real.
    std::int32_t AsInt() const;
    std::int64_t AsInt64() const;
    double AsReal() const;
    bool AsBoolean() const;
    const std::string& AsIdentifier() const;
    const std::string& AsString() const;
    const TTreeList<TValueNode>& AsList() const;
    ByteView AsBinary() const;
    // Gives the node itself if it is of that kind.
    const TValueNode& Expect(TValueKind expected) const;

    bool operator==(const TValueNode& other) const;
};

// A property's name, kept inside its node up to a length that dotted names seldom pass: a string keeps only 15
// characters inside, and `OrigSize.OrigLeft` would take an allocation of its own in every node.
class TNodeName {
public:
    TNodeName() noexcept = default;
    TNodeName(std::string_view text) { append(text); }
    TNodeName(const char* text) : TNodeName{std::string_view{text}} {}
    TNodeName(const TNodeName& other) : TNodeName{other.View()} {}
    TNodeName(TNodeName&& other) noexcept { Take(other); }
    TNodeName& operator=(const TNodeName& other) {
        if (this != &other) {
            clear();
            append(other.View());
        }
        return *this;
    }
    TNodeName& operator=(TNodeName&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~TNodeName() { Release(); }

    operator std::string_view() const noexcept { return View(); }
    std::string_view View() const noexcept { return {data_, size_}; }
    const char* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    void clear() noexcept { size_ = 0; }
    void reserve(std::size_t capacity);
    TNodeName& append(std::string_view text);
    TNodeName& append(std::size_t count, char c);

    friend bool operator==(const TNodeName& left, const TNodeName& right) noexcept {
        return left.View() == right.View();
    }
    friend bool operator==(const TNodeName& left, std::string_view right) noexcept { return left.View() == right; }
    friend bool operator==(const TNodeName& left, const char* right) noexcept { return left.View() == right; }

private:
    static constexpr std::size_t kInside = 32;

    bool OnHeap() const noexcept { return data_ != inside_; }
    void Release() noexcept;
    void Take(TNodeName& other) noexcept;

    char* data_ = inside_;
    // Lengths in 32 bits keep the node small; no name comes near that.
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInside;
    char inside_[kInside];
};

struct TPropertyNode {
    TNodeName name;  // dotted for a sub-object's property
    TValueNode value;
    bool operator==(const TPropertyNode&) const = default;
};

struct TItemNode {
    std::optional<int> order;
    TTreeList<TPropertyNode> properties;
    bool operator==(const TItemNode&) const = default;
};

// Room to gather a node's properties or elements in before they move, once, into a list of the size they came to:
// growing the node's own list as they come would move every one several times. Each thread keeps the lists that
// earlier nodes gave back, one for each level of nesting, and lends them out.
template <class Node>
class TNodeScratch {
public:
    TNodeScratch() {
        if (std::vector<TTreeList<Node>>& pool = Pool(); !pool.empty()) {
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

    TTreeList<Node>& List() { return list_; }
    TTreeList<Node> Take() {
        TTreeList<Node> taken{std::make_move_iterator(list_.begin()), std::make_move_iterator(list_.end())};
        list_.clear();
        return taken;
    }

private:
    static std::vector<TTreeList<Node>>& Pool() {
        thread_local std::vector<TTreeList<Node>> pool;
        return pool;
    }

    TTreeList<Node> list_;
};

enum class TObjectKeyword { Object, Inherited, Inline };

struct TObjectNode {
    TObjectKeyword keyword = TObjectKeyword::Object;
    std::string name;
    std::string className;
    std::optional<int> position;  // among the parent's children
    TTreeList<TPropertyNode> properties;
    TTreeList<TObjectNode> children;
};

}  // namespace velmora
