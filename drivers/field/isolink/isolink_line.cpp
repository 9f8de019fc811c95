#include "drivers/field/isolink/isolink_line.h"

#include <algorithm>
#include <cstring>

#include "core/errors/errors.h"
#include "drivers/field/isolink/frames.h"

namespace velmora::isolink {
namespace {

constexpr std::string_view kVersion = "4.0.27.5";
constexpr int kStopped = -4;
constexpr int kNoAnswer = -1;

std::string DumpFrame(ByteView bytes) {
    return ShowFrame(AsText(bytes));
}

constexpr SerialProfile kProfile{.dump = DumpFrame, .raiseModemLines = false};

std::string_view NameOf(const IsolinkName& name) {
    return {name.data(), ::strnlen(name.data(), name.size())};
}

}  // namespace

IsolinkLine::IsolinkLine(std::string_view port, const SerialLineOptions& options)
    : log_{port}, options_{options}, port_{log_, worker_.StopFd(), options, kProfile} {
    worker_.Start(
        log_, {"isolink.com", kVersion}, [this] { RunPollLoop(worker_, *this); }, [this] { ClosePort(); });
}

void IsolinkLine::Stop() {
    worker_.Stop();
    const std::scoped_lock lock{mutex_};
    if (pending_) Complete(*pending_, {}, kNoAnswer);
}

void IsolinkLine::SetOptions(const SerialLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

int IsolinkLine::Enable(bool enabled) {
    const bool was = enabled_.exchange(enabled);
    if (enabled && !was) worker_.Wake();
    return was ? 1 : 0;
}

int IsolinkLine::CreateDevice(int address) {
    const std::scoped_lock lock{mutex_};
    if (stations_[address]) {
        _winseterrno(kEEXIST);
        return address;
    }
    stations_[address] = std::make_shared<Station>(Station{.address = address});
    return address;
}

int IsolinkLine::DeleteDevice(int address) {
    const std::scoped_lock lock{mutex_};
    stations_[address] = nullptr;
    return 0;
}

int IsolinkLine::DeviceState(int address) const {
    const std::scoped_lock lock{mutex_};
    if (!stations_[address]) return Fail(kEINVAL);
    return stations_[address]->online ? 1 : 0;
}

int IsolinkLine::SetRegs(int address, std::span<const IsolinkName> names) {
    const std::scoped_lock lock{mutex_};
    Station* station = stations_[address].get();
    if (station == nullptr) return Fail(kEINVAL);
    std::vector<Register>& registers = station->registers;
    if (names.size() > registers.size()) registers.resize(names.size());
    for (Register& r : registers) {
        const bool kept = std::ranges::find(names, r.name) != names.end() && r.name != IsolinkName{};
        r.flags = kept ? r.flags | kIsolinkPolled : r.flags & ~kIsolinkPolled;
    }
    for (const IsolinkName& name : names) {
        const auto known = std::ranges::find_if(
            registers, [&](const Register& r) { return r.name == name && (r.flags & kIsolinkPolled); });
        if (known != registers.end()) continue;
        const auto free = std::ranges::find_if(registers, [&](const Register& r) {
            return !(r.flags & kIsolinkPolled) && std::ranges::find(names, r.name) == names.end();
        });
        if (free == registers.end()) continue;
        *free = {.name = name, .value = 0, .flags = kIsolinkPolled};
    }
    ++station->generation;
    return static_cast<int>(names.size());
}

int IsolinkLine::GetDeviceData(int address, std::span<const IsolinkName> names, std::span<double> values,
                               std::span<std::uint8_t> flags) const {
    const std::scoped_lock lock{mutex_};
    const Station* station = stations_[address].get();
    if (station == nullptr) return Fail(kEINVAL);
    std::ranges::fill(flags, 0);
    int found = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (const Register& r : station->registers) {
            if (r.name != names[i] || !(r.flags & kIsolinkPolled)) continue;
            if (i < values.size()) values[i] = r.value;
            if (i < flags.size()) flags[i] = r.flags;
            ++found;
            break;
        }
    }
    return found;
}

int IsolinkLine::SendCommand(std::span<const std::byte> request, const IsolinkCommand& command) {
    std::unique_lock lock{mutex_};
    if (pending_) {
        _winseterrno(kEBUSY);
        return 0;
    }
    if (State() != 1) {
        if (command.result) *command.result = kNoAnswer;
        if (command.event) IpcSetEvent(*command.event);
        return 0;
    }
    lastId_ = lastId_ == INT32_MAX ? 1 : lastId_ + 1;
    auto pending =
        std::make_shared<Pending>(Pending{.id = lastId_, .request = std::string{AsText(request)}, .command = command});
    pending_ = pending;
    worker_.Wake();
    if (command.event != nullptr) return pending->id;
    completed_.wait(lock, [&] { return pending->done; });
    return pending->id;
}

int IsolinkLine::CommandState(int id) const {
    const std::scoped_lock lock{mutex_};
    return pending_ && pending_->id == id ? 0 : 1;
}

int IsolinkLine::CancelCommand(int id) {
    const std::scoped_lock lock{mutex_};
    if (pending_ && (id == 0 || pending_->id == id)) {
        log_.Debug("Canceled IRP %d, request length %d bytes", pending_->id, pending_->request.size());
        Complete(*pending_, {}, kNoAnswer);
    }
    return 0;
}

void IsolinkLine::TakeNewOptions() {
    if (const std::optional<SerialLineOptions> changed = options_.TakeChange()) {
        port_.SetOptions(*changed);
        if (!port_.IsOpen() && !enabled_) ClosePort();
    }
}

void IsolinkLine::Open() {
    if (enabled_) port_.Open();
}

bool IsolinkLine::RunPass() {
    for (int address = 0; address < kStations; ++address) {
        std::size_t next = 0;
        while (true) {
            if (!RunCommand()) return false;
            if (!Poll(address, next)) break;
        }
    }
    return RunCommand();
}

// Polls the next register of the station; false when the station is done with.
bool IsolinkLine::Poll(int address, std::size_t& next) {
    std::string request, part;
    std::shared_ptr<Station> station;
    int generation = 0;
    std::size_t index = 0;
    {
        const std::scoped_lock lock{mutex_};
        station = stations_[address];
        if (!station) return false;
        while (next < station->registers.size() && !(station->registers[next].flags & kIsolinkPolled)) ++next;
        if (next >= station->registers.size()) return false;
        index = next++;
        const std::string_view name = NameOf(station->registers[index].name);
        request = ReadRequest(address, name);
        part = RegisterPart(name);
        generation = station->generation;
        log_.Debug("Sending data request, device %d, register %s", address, std::string{name});
    }
    std::string answer;
    const int result = Transact(request, answer);
    if (result == kStopped) return false;
    std::optional<std::string_view> text;
    if (result > 1) {
        text = ValueText(answer, part);
        if (!text) {
            log_.Rejected("Invalid response register (received \"%s\", expected \"%s\")",
                          std::string{answer.substr(1, part.size())}, part);
        } else {
            log_.Debug("Received register \"%s\", device %c%c, data %d bytes", part, request[1], request[2],
                       text->size());
        }
    } else if (result == 1) {
        log_.Debug("Received NAK, code <%.2X>", static_cast<unsigned char>(answer[0]));
    }
    const std::scoped_lock lock{mutex_};
    if (stations_[address] != station) {
        log_.Debug("Response ingored, device deleted");
        return false;
    }
    if (station->generation != generation) {
        log_.Debug("Response ingored, device config changed");
        next = 0;
        return true;
    }
    const bool answered = result == 1 || text.has_value();
    if (!answered) {
        MarkOffline(*station);
        return false;
    }
    if (!std::exchange(station->online, true)) log_.Print(kLogRuntime, "Device %d is online", address);
    Register& r = station->registers[index];
    if (result == 1) {
        r.flags &= ~kIsolinkValid;
        return true;
    }
    const ParsedValue parsed = ParseValue(*text);
    r.value = parsed.value;
    // A text that is not a number leaves no valid value.
    r.flags = parsed.whole ? r.flags | kIsolinkValid : r.flags & ~kIsolinkValid;
    return true;
}

bool IsolinkLine::RunCommand() {
    std::shared_ptr<Pending> pending;
    {
        const std::scoped_lock lock{mutex_};
        pending = pending_;
    }
    if (!pending) return true;
    log_.Debug("Executing IRP %d, request length %d bytes", pending->id, pending->request.size());
    if (pending->request.size() >= 3)
        log_.Debug("Sending request, device %c%c", pending->request[1], pending->request[2]);
    std::string answer;
    const int result = Transact(pending->request, answer);
    if (!answer.empty() && answer[0] == kNak) {
        log_.Debug("Received NAK, code <%.2X>", static_cast<unsigned char>(answer[0]));
    } else {
        log_.Debug("Received response, length %d bytes", answer.size());
    }
    const std::scoped_lock lock{mutex_};
    if (pending_ == pending) {
        const int code = result <= 0 ? kNoAnswer : (answer[0] == kNak ? kIsolinkNak : 0);
        Complete(*pending, answer, code);
    }
    return result != kStopped;
}

int IsolinkLine::Transact(const std::string& request, std::string& answer) {
    if (!port_.IsOpen()) {
        log_.Debug("Unable to write data. Port is not open");
        return 0;
    }
    if (!enabled_) {
        log_.Debug("Unable to write data. Line is disabled");
        ClosePort();
        return 0;
    }
    std::array<std::byte, kIsolinkLongestFrame> buffer{};
    for (int attempt = 0; attempt < std::max(port_.Options().retryCount, 1); ++attempt) {
        const IoStatus written = port_.Write(AsBytes(request));
        if (written == IoStatus::Stopped) return kStopped;
        if (written != IoStatus::Ok) {
            ClosePort();
            return 0;
        }
        const IoResult read = port_.ReadAnswer(buffer);
        if (read.status == IoStatus::Stopped) return kStopped;
        if (!port_.IsOpen()) {
            ClosePort();
            return 0;
        }
        if (!read.Ok()) continue;
        answer.assign(AsText(std::span{buffer}.first(read.count)));
        switch (CheckAnswer(answer)) {
            case AnswerCheck::Nothing: break;
            case AnswerCheck::Short: return 1;
            case AnswerCheck::TooShort: log_.Rejected("Response is too short (%d bytes)", answer.size()); break;
            case AnswerCheck::BadStx:
                log_.Rejected("Invalid STX marker (found <%.2X>, expected <0x02>)",
                              static_cast<unsigned char>(answer[0]));
                break;
            case AnswerCheck::BadEtx:
                log_.Rejected("Invalid ETX terminator (found <%.2X>, expected <0x03>",
                              static_cast<unsigned char>(answer[answer.size() - 2]));
                break;
            case AnswerCheck::BadBcc: log_.Rejected("Invalid response BCC (read %d bytes)", answer.size()); break;
            case AnswerCheck::Valid: return static_cast<int>(answer.size());
        }
    }
    // The bytes of a rejected answer stay for a command's caller, who may want to see what the station said.
    return 0;
}

void IsolinkLine::ClosePort() {
    port_.Close();
    const std::scoped_lock lock{mutex_};
    if (pending_) {
        log_.Debug("Canceled IRP %d, request length %d bytes", pending_->id, pending_->request.size());
        Complete(*pending_, {}, kNoAnswer);
    }
    for (const std::shared_ptr<Station>& station : stations_) {
        if (!station) continue;
        station->online = false;
        for (Register& r : station->registers) r.flags &= ~kIsolinkValid;
    }
}

void IsolinkLine::Complete(Pending& pending, const std::string& answer, int result) {
    const IsolinkCommand& command = pending.command;
    if (!answer.empty() && command.answerLength != nullptr && !command.answer.empty()) {
        const std::size_t count = std::min(answer.size(), command.answer.size());
        std::memcpy(command.answer.data(), answer.data(), count);
        *command.answerLength = count;
    }
    if (command.result != nullptr) *command.result = result;
    // Clearing pending_ may free the command: a caller who gave an event does not wait for it.
    const IpcEventRecord* const event = command.event;
    pending.done = true;
    pending_ = nullptr;
    completed_.notify_all();
    if (event != nullptr) IpcSetEvent(*event);
}

void IsolinkLine::MarkOffline(Station& station) {
    if (std::exchange(station.online, false)) log_.Print(kLogRuntime, "Device %d is offline", station.address);
    for (Register& r : station.registers) r.flags &= ~kIsolinkValid;
}

}  // namespace velmora::isolink
