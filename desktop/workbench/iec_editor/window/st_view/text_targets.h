// The breakpoint and bookmark commands of the program editor reach the view that has the focus through these.
#pragma once

namespace velmora {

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

// Bookmarks are numbered 1 to 10.
class IBookmarkTarget {
public:
    virtual ~IBookmarkTarget() = default;

    virtual void GotoBookmark(int number) = 0;
    virtual void ToggleBookmark(int number) = 0;
    virtual bool CanGotoBookmark(int number) = 0;
    virtual bool CanToggleBookmark(int number) = 0;
    virtual bool IsBookmarkSet(int number) = 0;
};

}  // namespace velmora
