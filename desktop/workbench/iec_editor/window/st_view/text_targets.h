// What the breakpoint and bookmark commands of the program editor ask of the view that has the focus, and what a drag
// onto a Structured Text view may carry.
#pragma once

namespace velmora {

class TObject;

class IBreakPointTarget {
public:
    virtual ~IBreakPointTarget() = default;

    virtual bool CanInvert() = 0;
    virtual bool CanDelete() = 0;
    virtual bool CanDeleteAll() = 0;
    virtual bool CanShowSource() = 0;
    virtual void Invert() = 0;
    virtual void Delete() = 0;
    virtual void DeleteAll() = 0;
    virtual void ShowSource() = 0;
};

// Bookmarks are numbered 1 to 10; the digit 0 reaches 10.
class IBookmarkTarget {
public:
    virtual ~IBookmarkTarget() = default;

    virtual void GotoBookmark(int number) = 0;
    virtual void ToggleBookmark(int number) = 0;
    virtual bool CanGotoBookmark(int number) = 0;
    virtual bool CanToggleBookmark(int number) = 0;
    virtual bool IsBookmarkSet(int number) = 0;
};

// A list or tree that drags one of its objects rather than itself: a unit, a declaration, a type, a point item, or a
// palette item (TPaletteItemObject); null for nothing.
class IDataTreeDragObject {
public:
    virtual ~IDataTreeDragObject() = default;

    virtual TObject* DraggedObject() = 0;
};

}  // namespace velmora
