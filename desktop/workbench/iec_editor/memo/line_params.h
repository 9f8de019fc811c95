// The records that the editor keeps beside its lines: one per line with its length, breakpoint flags and the debug
// point it stands for while the unit is debugged; and the ten bookmarks. Both follow every edit of the text.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "desktop/iec/compiler/core/exec_info.h"

namespace velmora {

class TMemoText;

struct TLineParam {
    static constexpr std::uint16_t kBreakpoint = 0x01;
    static constexpr std::uint16_t kNoPoint = 0x02;  // a breakpoint with no debug point behind it: shown switched off

    std::uint16_t Length = 0;
    std::uint16_t Flags = 0;
    int Point = -1;  // index of the debug point in the execution information, or -1
};

class TLineParams {
public:
    void Attach(const TMemoText* text);
    int Count() const { return static_cast<int>(records_.size()); }
    // Throws "Недопустимый индекс (%d)" outside the records.
    TLineParam& Items(int line);
    const TLineParam& Items(int line) const;
    // Unbinds and frees all records.
    void Clear(TExecInfo* info = nullptr);
    // After the number of lines changed at `line`, or with -1 a full rebuild. Throws "Недопустимый индекс строки (%d)"
    // for a line outside the text.
    void Sync(int line, TExecInfo* info);
    void BindAll(TExecInfo* info);
    void UnbindAll(TExecInfo* info);

private:
    void Bind(int line, TExecInfo* info);
    void Unbind(TLineParam& record, TExecInfo* info);
    void Renumber(int from, TExecInfo* info);

    const TMemoText* text_ = nullptr;
    std::vector<TLineParam> records_;
};

#pragma pack(push, 1)
struct TBookmark {
    std::int32_t Offset = 0;
    std::int32_t Col = 0;
    std::int32_t Line = 0;
    std::uint8_t IsSet = 0;
};
#pragma pack(pop)
static_assert(sizeof(TBookmark) == 13);

// Bookmarks 1 to 10 for the user are indexes 0 to 9 here; keys "1" to "9" and "0" address them.
class TBookmarks {
public:
    static constexpr int kCount = 10;

    // Each throws "Недопустимый индекс (%d)" outside 0 .. 9.
    const TBookmark& GetBookmark(int index) const;
    void ClearBookmark(int index);
    void SetBookmark(int index, int offset, int line, int col);
    // The set bookmarks by offset, as indexes.
    const std::vector<int>& Ordered() const { return ordered_; }

    // Adds `delta` to every set bookmark at or after `offset`.
    void Shift(int offset, int delta);
    // Moves every set bookmark in from .. to, both ends included, to `to`.
    void CollapseRange(int from, int to);
    // The place in Ordered() of the first set bookmark at or after `offset`, or the count.
    int FindFirstFrom(int offset) const;
    // Recomputes line and column of the set bookmarks from the first one at or after `offset`.
    void Rederive(int offset, const TMemoText& text);

private:
    void CheckIndex(int index) const;
    void Reorder();

    std::array<TBookmark, kCount> marks_{};
    std::vector<int> ordered_;
};

}  // namespace velmora
