// The model behind the element palettes: items that each offer one kind of element, grouped in named pages. The
// designer is handed the chosen item and reads from it what to make, how to draw it and how to start it.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ClassInfo;
class TComponent;

// A palette's own kinds follow these; the IEC palette's library units are 3 to 5.
enum class TElementItemKind { None = 0, Element = 1, CodeTemplate = 2, UserUnit = 3, StandardUnit = 4, HostUnit = 5 };

// How the designer draws a new element of the item.
enum class TCreationKind : std::uint8_t { ClickRect = 0, DragRect = 1, Nodes = 2, NodesByClick = 3 };

class TElementItem {
public:
    static constexpr std::size_t kCaptionLimit = 255;

    TElementItem() = default;
    virtual ~TElementItem() = default;

    // With the caption cut to 255 characters, and both images the one given.
    template <class Item = TElementItem>
    static std::unique_ptr<Item> CreateItem(std::string_view caption, int imageIndex) {
        auto item = std::make_unique<Item>();
        item->SetCaption(caption);
        item->imageIndex = item->selectedIndex = imageIndex;
        return item;
    }
    // With the caption that the class gives.
    template <class Item = TElementItem>
    static std::unique_ptr<Item> CreateWithImage(int imageIndex) {
        auto item = std::make_unique<Item>();
        item->imageIndex = item->selectedIndex = imageIndex;
        return item;
    }

    // Right after the designer made an element of this item, before it is selected.
    virtual void InitComponent(TComponent& /*component*/) {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption) { caption_ = caption.substr(0, kCaptionLimit); }

    TElementItemKind kind = TElementItemKind::None;
    int elementType = 0;  // unique within one palette
    const ClassInfo* elementClass = nullptr;
    TCreationKind creationKind = TCreationKind::ClickRect;
    int imageIndex = -1;
    int selectedIndex = -1;
    int value = 0;  // a small number that the palette gives its items
    // What a derived item starts its elements with; the kind tells what `data` holds.
    int dataKind = 0;
    std::any data;
    void SetData(int kind, std::any value) {
        dataKind = kind;
        data = std::move(value);
    }

private:
    std::string caption_;
};

class TElementPage {
public:
    explicit TElementPage(int kind) : kind_{kind} {}

    std::string caption;
    bool visible = true;
    int Kind() const { return kind_; }

    // The page takes the item; the same item twice is kept once.
    TElementItem& AddItem(std::unique_ptr<TElementItem> item);
    // Throws EListError outside the list.
    TElementItem& GetItem(int index) const;
    int GetCount() const { return static_cast<int>(items_.size()); }
    int IndexOfItem(const TElementItem* item) const;
    void DeleteItem(int index);
    void Clear();
    // By caption, letter case aside.
    void Sort();

private:
    int kind_;
    std::vector<std::unique_ptr<TElementItem>> items_;
};

class TElements {
public:
    // Made with that kind and appended when no page has the caption; an existing page is given whatever its kind.
    TElementPage& GetPageByName(std::string_view caption, int kind);
    TElementPage* FindPage(std::string_view caption) const;
    // Throws "Недопустимый индекс (%d)" outside the pages.
    TElementPage& GetPage(int index) const;
    int GetCount() const { return static_cast<int>(pages_.size()); }
    int IndexOfPage(std::string_view caption) const;
    // From the first page that holds it.
    void RemoveItem(const TElementItem* item);
    void DeletePage(const TElementPage* page);
    void Clear();

private:
    std::vector<std::unique_ptr<TElementPage>> pages_;
};

}  // namespace velmora
