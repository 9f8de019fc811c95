#include "desktop/designer/model/undo_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/base/scope_exit.h"
#include "platform/base/system_info.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxDescription = 255;

constexpr std::string_view kNoFileName = "Не указано имя файла отката"_cp;
constexpr std::string_view kCannotActivate = "Не удается активизировать службу отката из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotOpen = "Не удается открыть файл отката из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotDeactivate =
    "Не удается деактивировать службу отката из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotClear = "Не удается очистить службу отката из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotSetName = "Не удается установить имя файла отката из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotAdd = "Не удается записать данные в файл отката из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotPack = "Не удается упаковать файл отката из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotUndo = "Не удается произвести отмену действия из-за следующей ошибки:\r\n%s"_cp;
constexpr std::string_view kCannotRedo = "Не удается произвести повтор действия из-за следующей ошибки:\r\n%s"_cp;

void Require(bool succeeded) {
    if (!succeeded) throw EInOutError{GetErrorText(SystemErrorFromErrno(errno))};
}

// Puts the message of whatever `work` throws into `failure`, and throws that.
void Explaining(std::string_view failure, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        throw EInOutError{Format(failure, error.what())};
    }
}

}  // namespace

void TBaseUndoRedo::SetFileName(const std::filesystem::path& fileName) {
    if (fileName == fileName_) return;
    Attempt(kCannotSetName, [&] {
        Deactivate();
        fileName_ = fileName;
        // The journal may never be activated, and then nobody else would remove the placeholder.
        std::error_code error;
        if (std::filesystem::file_size(fileName_, error) == 0) std::filesystem::remove(fileName_, error);
    });
}

void TBaseUndoRedo::Activate() {
    Attempt(kCannotActivate, [&] {
        if (fileName_.empty()) throw EInvalidOperation{std::string{kNoFileName}};
        if (!Active()) Explaining(kCannotOpen, [&] { OpenUndoFile(); });
        index_ = -1;
        state_ = TUndoState::usIdle;
    });
}

void TBaseUndoRedo::Deactivate() {
    if (!Active()) return;
    Attempt(kCannotDeactivate, [&] {
        file_.Close();
        end_ = length_ = 0;
        state_ = TUndoState::usInactive;
        Clear();
    });
}

void TBaseUndoRedo::AddEntry(std::uint8_t kind, ByteView data, std::string_view description) {
    if (!Active()) return;
    AttemptInState(TUndoState::usAdding, kCannotAdd, [&] {
        MakeRoom(std::ssize(data));
        const std::int64_t offset = end_;
        WriteBlock(offset, data);
        const std::int64_t end = offset + std::ssize(data);
        if (length_ > end) Explaining(kCannotPack, [&] { CutFile(end); });
        end_ = end;
        entries_.push_back({kind, std::string{description.substr(0, kMaxDescription)}, offset, std::ssize(data)});
        index_ = Count() - 1;
    });
}

void TBaseUndoRedo::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    entries_.erase(entries_.begin() + index);
    if (index <= index_) --index_;
}

void TBaseUndoRedo::Clear() {
    Attempt(kCannotClear, [&] {
        for (int index = Count() - 1; index >= 0; --index) Delete(index);
        if (Active()) CutFile(0);
    });
}

TUndoData TBaseUndoRedo::Undo() {
    TUndoData step;
    if (CanUndo()) AttemptInState(TUndoState::usUndoing, kCannotUndo, [&] { step = ReadStep(index_--); });
    return step;
}

TUndoData TBaseUndoRedo::Redo() {
    TUndoData step;
    if (CanRedo()) AttemptInState(TUndoState::usRedoing, kCannotRedo, [&] { step = ReadStep(++index_); });
    return step;
}

void TBaseUndoRedo::Error(const std::string& message) {
    if (!DoError(message)) throw Exception{message};
}

bool TBaseUndoRedo::DoError(const std::string& message) {
    bool handled = static_cast<bool>(OnError);
    if (OnError) OnError(*this, message, handled);
    return handled;
}

void TBaseUndoRedo::Attempt(std::string_view failure, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        ErrorFmt(failure, error.what());
    }
}

// The state lasts through OnError, so that a handler cannot start an undo inside the failed operation.
void TBaseUndoRedo::AttemptInState(TUndoState state, std::string_view failure, const std::function<void()>& work) {
    state_ = state;
    const ScopeExit finish{[&] { state_ = Active() ? TUndoState::usIdle : TUndoState::usInactive; }};
    Attempt(failure, work);
}

// Made anew and private: in a shared folder anybody may have put a link under that name.
void TBaseUndoRedo::OpenUndoFile() {
    Require(unlink(fileName_.c_str()) == 0 || errno == ENOENT);
    Descriptor file{open(fileName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR)};
    Require(file && unlink(fileName_.c_str()) == 0);
    file_ = std::move(file);
}

void TBaseUndoRedo::MakeRoom(std::int64_t size) {
    if (index_ == Count() - 1) {
        for (int excess = Count() + 1 - maxCount_; excess > 0; --excess) Delete(0);
    } else {
        for (int last = Count() - 1; last > index_; --last) Delete(last);
        // The new block is written over the dropped ones from the start and the file cut behind it, which leaves it
        // as cutting it first would, without handing its blocks back to the file system and taking them again.
        if (entries_.empty()) end_ = 0;
    }
    if (end_ > limits_.maxFileSize - size) Explaining(kCannotPack, [&] { PackUndoFile(); });
}

// Moves the newest blocks to the start of the file, oldest first, so none is overwritten before it is read.
void TBaseUndoRedo::PackUndoFile() {
    const WaitCursor busy;
    if (entries_.empty()) return CutFile(0);

    int oldestKept = Count() - 1;
    std::int64_t kept = entries_.back().size;
    while (oldestKept > 0 && kept < limits_.keepBytes) kept += entries_[--oldestKept].size;
    const std::int64_t shift = entries_[oldestKept].offset;
    if (shift == 0) return;

    for (int dropped = 0; dropped < oldestKept; ++dropped) Delete(0);
    for (TUndoEntry& entry : entries_) {
        WriteBlock(entry.offset - shift, ReadBlock(entry));
        entry.offset -= shift;
    }
    CutFile(entries_.back().offset + entries_.back().size);
}

TUndoData TBaseUndoRedo::ReadStep(int index) const {
    return {.valid = true, .kind = entries_[index].kind, .data = ReadBlock(entries_[index])};
}

Bytes TBaseUndoRedo::ReadBlock(const TUndoEntry& entry) const {
    Bytes block(entry.size);
    for (std::int64_t done = 0; done < entry.size;) {
        const ssize_t count = pread(file_.Fd(), block.data() + done, entry.size - done, entry.offset + done);
        Require(count >= 0);
        if (count == 0) throw EInOutError{"Stream read error"};
        done += count;
    }
    return block;
}

void TBaseUndoRedo::WriteBlock(std::int64_t offset, ByteView block) {
    // Counted before the write, so that a write that stops half-way still leaves its bytes to be cut off.
    length_ = std::max(length_, offset + std::ssize(block));
    Require(lseek(file_.Fd(), offset, SEEK_SET) == offset && WriteToFile(file_.Fd(), block));
}

void TBaseUndoRedo::CutFile(std::int64_t size) {
    Require(ftruncate(file_.Fd(), size) == 0);
    end_ = length_ = size;
}

std::int64_t TBaseUndoRedo::FileSize() const {
    struct stat status {};
    return file_ && fstat(file_.Fd(), &status) == 0 ? status.st_size : 0;
}

}  // namespace velmora
