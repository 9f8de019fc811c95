// The history of one document's editing steps. A step is a kind, a description and a block of bytes that the journal
// does not look into. Blocks lie in a file that has no name while it is open, so no crash leaves it behind.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/format.h"
#include "platform/base/object.h"
#include "platform/os/bytes.h"
#include "platform/os/descriptor.h"

namespace velmora {

enum class TUndoState : std::uint8_t { usInactive, usIdle, usAdding, usUndoing, usRedoing };

struct TUndoEntry {
    std::uint8_t kind = 0;
    std::string description;
    std::int64_t offset = 0;
    std::int64_t size = 0;
};

struct TUndoData {
    bool valid = false;  // false when there was no step to take
    std::uint8_t kind = 0;
    Bytes data;
};

// When a step would take the file past `maxFileSize`, only the newest steps that make up `keepBytes` are kept.
struct TUndoPackLimits {
    std::int64_t maxFileSize = 0x7FFFFFFF;
    std::int64_t keepBytes = 0x3FFFFFFF;
};

class TBaseUndoRedo : public TObject {
public:
    static constexpr int kUsualMaxCount = 10000;

    explicit TBaseUndoRedo(int maxCount = kUsualMaxCount, TUndoPackLimits limits = {})
        : maxCount_{maxCount}, limits_{limits} {}

    // Gets every failure, with `handled` preset to true. Without it, or if it resets that, the failure is thrown.
    std::function<void(TObject& sender, const std::string& message, bool& handled)> OnError;

    const std::filesystem::path& FileName() const { return fileName_; }
    // Another name deactivates the journal. An empty file of that name, as CreateTempFileName leaves, is removed.
    void SetFileName(const std::filesystem::path& fileName);
    // On an active journal it keeps the steps and goes back to before the first.
    virtual void Activate();
    virtual void Deactivate();
    bool Active() const { return static_cast<bool>(file_); }
    TUndoState State() const { return state_; }

    int MaxCount() const { return maxCount_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::deque<TUndoEntry>& Entries() const { return entries_; }
    int Index() const { return index_; }  // of the step that Undo gives next, or -1
    std::int64_t FileSize() const;        // of the file as it lies on disk; 0 while inactive

    // Drops the steps that could have been redone, and the oldest beyond MaxCount. Ignored while inactive.
    virtual void AddEntry(std::uint8_t kind, ByteView data, std::string_view description = {});
    virtual void Delete(int index);
    virtual void Clear();

    bool CanUndo() const { return state_ == TUndoState::usIdle && index_ >= 0; }
    bool CanRedo() const { return state_ == TUndoState::usIdle && index_ < Count() - 1; }
    // The index moves even when the block cannot be read.
    virtual TUndoData Undo();
    virtual TUndoData Redo();

protected:
    void Error(const std::string& message);
    template <class... Args>
    void ErrorFmt(std::string_view pattern, const Args&... args) {
        Error(Format(pattern, args...));
    }

private:
    bool DoError(const std::string& message);
    void Attempt(std::string_view failure, const std::function<void()>& work);
    void AttemptInState(TUndoState state, std::string_view failure, const std::function<void()>& work);
    void OpenUndoFile();
    void MakeRoom(std::int64_t size);
    void PackUndoFile();
    TUndoData ReadStep(int index) const;
    Bytes ReadBlock(const TUndoEntry& entry) const;
    void WriteBlock(std::int64_t offset, ByteView block);
    void CutFile(std::int64_t size);

    const int maxCount_;
    const TUndoPackLimits limits_;
    std::filesystem::path fileName_;
    Descriptor file_;
    std::int64_t end_ = 0;     // where the next block goes: after the last block kept, dead ones included
    std::int64_t length_ = 0;  // of the file; longer than end_ only while the blocks before it are being overwritten
    TUndoState state_ = TUndoState::usInactive;
    std::deque<TUndoEntry> entries_;
    int index_ = -1;
};

}  // namespace velmora
