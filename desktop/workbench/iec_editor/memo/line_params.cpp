#include "desktop/workbench/iec_editor/memo/line_params.h"

#include <algorithm>

#include "desktop/workbench/iec_editor/memo/memo_text.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {

namespace {

[[noreturn]] void BadIndex(int index) {
    throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
}

[[noreturn]] void BadLine(int line) {
    throw EListError{Format("Недопустимый индекс строки (%d)"_cp, line)};
}

TExecEntry* PointAt(TExecInfo* info, int index) {
    if (info == nullptr || index < 0 || index >= static_cast<int>(info->entries.size())) return nullptr;
    return &info->entries[static_cast<std::size_t>(index)];
}

}  // namespace

void TLineParams::Attach(const TMemoText* text) {
    if (text != text_) records_.clear();
    text_ = text;
}

TLineParam& TLineParams::Items(int line) {
    if (line < 0 || line >= Count()) BadIndex(line);
    return records_[static_cast<std::size_t>(line)];
}

const TLineParam& TLineParams::Items(int line) const {
    if (line < 0 || line >= Count()) BadIndex(line);
    return records_[static_cast<std::size_t>(line)];
}

void TLineParams::Clear(TExecInfo* info) {
    UnbindAll(info);
    records_.clear();
}

void TLineParams::Unbind(TLineParam& record, TExecInfo* info) {
    if (TExecEntry* point = PointAt(info, record.Point)) point->breakpoint = false;
    record.Point = -1;
    record.Flags &= static_cast<std::uint16_t>(~TLineParam::kNoPoint);
}

void TLineParams::Bind(int line, TExecInfo* info) {
    TLineParam& record = records_[static_cast<std::size_t>(line)];
    if (info != nullptr) {
        for (std::size_t i = 0; i < info->entries.size(); ++i) {
            TExecEntry& point = info->entries[i];
            if (point.sourcePos != line) continue;
            record.Point = static_cast<int>(i);
            point.breakpoint = (record.Flags & TLineParam::kBreakpoint) != 0;
            return;
        }
    }
    // Also without a debug run: a breakpoint that outlives one stays shown, switched off, until the next binds it.
    if ((record.Flags & TLineParam::kBreakpoint) != 0) record.Flags |= TLineParam::kNoPoint;
}

void TLineParams::Renumber(int from, TExecInfo* info) {
    if (info == nullptr) return;
    for (int i = std::max(from, 0); i < Count(); ++i) {
        if (TExecEntry* point = PointAt(info, records_[static_cast<std::size_t>(i)].Point)) point->sourcePos = i;
    }
}

void TLineParams::Sync(int line, TExecInfo* info) {
    if (text_ == nullptr) return;
    if (line < 0) Clear(info);
    const int lines = text_->LineCount();
    if (lines == 0 || Count() == lines) return;
    if (Count() < lines) {
        if (records_.empty()) {
            records_.resize(static_cast<std::size_t>(lines));
            for (int i = 0; i < lines; ++i) Bind(i, info);
            return;
        }
        if (line < 0 || line >= lines) BadLine(line);
        const int added = lines - Count();
        records_.insert(records_.begin() + line + 1, static_cast<std::size_t>(added), TLineParam{});
        for (int k = 1; k <= added; ++k) Bind(line + k, info);
        Renumber(line + added + 1, info);
        return;
    }
    if (line < 0 || line >= lines) BadLine(line);
    // The record at `line` goes first, so a joined line keeps the record of the last line merged into it.
    for (int surplus = Count() - lines; surplus > 0; --surplus) {
        Unbind(records_[static_cast<std::size_t>(line)], info);
        records_.erase(records_.begin() + line);
    }
    Renumber(line, info);
}

void TLineParams::BindAll(TExecInfo* info) {
    for (int i = 0; i < Count(); ++i) Bind(i, info);
}

void TLineParams::UnbindAll(TExecInfo* info) {
    for (TLineParam& record : records_) Unbind(record, info);
}

void TBookmarks::CheckIndex(int index) const {
    if (index < 0 || index >= kCount) BadIndex(index);
}

const TBookmark& TBookmarks::GetBookmark(int index) const {
    CheckIndex(index);
    return marks_[static_cast<std::size_t>(index)];
}

void TBookmarks::ClearBookmark(int index) {
    CheckIndex(index);
    marks_[static_cast<std::size_t>(index)] = {};
    Reorder();
}

void TBookmarks::SetBookmark(int index, int offset, int line, int col) {
    CheckIndex(index);
    marks_[static_cast<std::size_t>(index)] = {.Offset = offset, .Col = col, .Line = line, .IsSet = 1};
    Reorder();
}

void TBookmarks::Reorder() {
    ordered_.clear();
    for (int i = 0; i < kCount; ++i) {
        if (marks_[static_cast<std::size_t>(i)].IsSet != 0) ordered_.push_back(i);
    }
    std::stable_sort(ordered_.begin(), ordered_.end(), [this](int a, int b) {
        return marks_[static_cast<std::size_t>(a)].Offset < marks_[static_cast<std::size_t>(b)].Offset;
    });
}

void TBookmarks::Shift(int offset, int delta) {
    if (delta == 0) return;
    for (TBookmark& mark : marks_) {
        if (mark.IsSet != 0 && mark.Offset >= offset) mark.Offset += delta;
    }
    Reorder();
}

void TBookmarks::CollapseRange(int from, int to) {
    for (TBookmark& mark : marks_) {
        if (mark.IsSet != 0 && mark.Offset >= from && mark.Offset <= to) mark.Offset = to;
    }
    Reorder();
}

int TBookmarks::FindFirstFrom(int offset) const {
    for (std::size_t i = 0; i < ordered_.size(); ++i) {
        if (marks_[static_cast<std::size_t>(ordered_[i])].Offset >= offset) return static_cast<int>(i);
    }
    return static_cast<int>(ordered_.size());
}

void TBookmarks::Rederive(int offset, const TMemoText& text) {
    if (text.Empty() || offset >= text.TotalLength()) return;
    for (std::size_t i = static_cast<std::size_t>(FindFirstFrom(offset)); i < ordered_.size(); ++i) {
        TBookmark& mark = marks_[static_cast<std::size_t>(ordered_[i])];
        const TColLine place = text.OffsetToColLine(mark.Offset);
        mark.Line = place.line;
        mark.Col = place.col;
    }
}

}  // namespace velmora
