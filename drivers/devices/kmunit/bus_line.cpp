#include "drivers/devices/kmunit/bus_line.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "drivers/common/exceptions.h"

namespace velmora::kmunit {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr ThreadLabel kThread{.name = "kmunit.com", .version = "4.0.27.18"};
constexpr int kFastBaudRate = 833000;
constexpr int kFastGroup = 5;
constexpr int kUsualGroup = 2;
constexpr double kFastFactor = 2.5;
constexpr double kUsualFactor = 1.5;
constexpr int kShortestLineWait = 2;
constexpr int kFailuresToGiveUp = 3;
constexpr int kStopped = -4;
constexpr std::size_t kMostPorts = 2;  // the second a spare path to the same units

bool Polled(int status) {
    return status == cards::kCardInitial || status == cards::kCardWorking || status == cards::kCardError;
}

bool KnownType(int type) {
    int read = 0;
    int write = 0;
    return type != 0 && cards::KmbusGetCardRegCounts(type, read, write) > 0;
}

const char* CardStatus(int status) {
    return cards::KmbusGetCardStatusString(status);
}

int GroupFor(const KmunitLineOptions& options) {
    if (options.cardsOnPipe > 0) return std::min(+options.cardsOnPipe, kKmunitMostCardsOnPipe);
    return options.baudRate == kFastBaudRate ? kFastGroup : kUsualGroup;
}

double FactorFor(const KmunitLineOptions& options) {
    return options.baudRate == kFastBaudRate ? kFastFactor : kUsualFactor;
}

SerialLineOptions SerialOf(const KmunitLineOptions& options) {
    return {.baudRate = options.baudRate,
            .dataBits = static_cast<std::int8_t>(options.dataBits),
            .parity = options.parity,
            .stopBits = static_cast<std::int8_t>(options.stopBits)};
}

int Milliseconds(Clock::time_point since) {
    constexpr int kCounterRange = 65536;  // durations come from a 16-bit millisecond counter
    const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - since).count();
    return static_cast<int>(elapsed % kCounterRange);
}

struct Durations {
    std::int32_t last;
    std::int32_t shortest;
    std::int32_t longest;
};

// The fields are packed, so they are read and written by value.
Durations WithDuration(Durations durations, int duration) {
    durations.last = duration;
    if (durations.shortest < 0 || duration < durations.shortest) durations.shortest = duration;
    if (durations.longest < 0 || duration > durations.longest) durations.longest = duration;
    return durations;
}

int KindOf(BusCommand command) {
    switch (command) {
        case BusCommand::GetId: return kKmunitGetId;
        case BusCommand::Read: return kKmunitRead;
        case BusCommand::Write: return kKmunitWrite;
    }
    return kKmunitGetId;
}

// A GET ID answer that shows no card worth the unit's port.
bool ShowsLiveCard(const KmunitDeviceRecord& record, const TransactionReply& reply) {
    for (int card = 0; card < kSlots; ++card) {
        const int type = reply.data[card][0] | reply.data[card][1] << 8;
        const bool patient = record.idFailuresInRow[card] < kFailuresToGiveUp;
        if (reply.codes[card] == kCardOk ? KnownType(type) || patient : record.slots[card].type != 0 && patient) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CheckLineOptions(KmunitLineOptions& options) {
    const auto positiveOr = [](std::int32_t value, std::int32_t otherwise) { return value > 0 ? value : otherwise; };
    options.baudRate = positiveOr(options.baudRate, 115200);
    if (options.dataBits == 0) options.dataBits = 8;
    if (options.parity == 0) options.parity = 'N';
    if (options.stopBits == 0) options.stopBits = 1;
    options.cardsOnPipe = std::max(+options.cardsOnPipe, 0);
    options.deviceDelay = positiveOr(options.deviceDelay, 2);
    options.scanDelay = positiveOr(options.scanDelay, 10);
    options.lineWait = positiveOr(options.lineWait, 2);
}

BusLine::BusLine(int index, int administrator, std::string_view name, const KmunitLineOptions& options)
    : index_{index},
      administrator_{administrator},
      name_{name},
      log_{FirstPortName(name)},
      offered_{options},
      options_{options} {
    const std::string_view first = FirstPortName(name);
    if (AttachPort(administrator, first, port_) < 0) throw std::system_error{errno, std::generic_category()};
    work_ = WorkLock::Take(administrator, first);
    if (!work_) return;
    ClaimImage(port_, index, administrator);
    WriteTiming();
}

void BusLine::Start() {
    if (!work_) return;
    for (const std::string_view port : PortNames(name_, kMostPorts)) {
        paths_.push_back(std::make_unique<Path>(port, worker_.StopFd(), SerialOf(options_)));
    }
    worker_.Start(
        log_, kThread, [this] { Run(); }, [this] { Finish(); });
}

void BusLine::Stop() {
    worker_.Stop();
    if (work_ || !port_.Image()) return;
    const NamedMutexGuard guard{port_.mutex};
    KmunitPortImage& image = *port_.Image();
    for (int device = 0; device < kKmunitUnits; ++device) {
        const int own = std::exchange(ownUsers_[device], 0);
        if (own == 0 || image.users[device] == 0) continue;
        image.users[device] = std::max(image.users[device] - own, 0);
        if (image.users[device] == 0) ResetDevice(image.devices[device], device);
    }
}

int BusLine::State() {
    if (work_) return worker_.LineState(anyOpen_);
    const std::string_view port = FirstPortName(name_);
    bool worked = false;
    {
        const NamedMutexGuard guard{port_.mutex};
        worked = port_.Image()->line >= 0;
    }
    if (worked && WorkLock::IsHeld(administrator_, port)) return 1;
    work_ = WorkLock::Take(administrator_, port);
    if (!work_) return 0;
    ClaimImage(port_, index_, administrator_);
    {
        const NamedMutexGuard guard{port_.mutex};
        std::ranges::copy(ownUsers_, port_.Image()->users);
    }
    {
        const std::scoped_lock lock{optionsMutex_};
        options_ = offered_;
    }
    WriteTiming();
    Start();
    return worker_.LineState(anyOpen_);
}

void BusLine::CountUser(int device, int change) {
    int& own = ownUsers_[device - 1];
    own = std::max(own + change, 0);
}

void BusLine::SetOptions(const KmunitLineOptions& options) {
    {
        const std::scoped_lock lock{optionsMutex_};
        offered_ = options;
    }
    optionsChanged_ = true;
    worker_.Wake();
}

void BusLine::ApplyOptions() {
    {
        const std::scoped_lock lock{optionsMutex_};
        options_ = offered_;
    }
    for (auto& path : paths_) path->port.SetOptions(SerialOf(options_));
}

void BusLine::WriteTiming() {
    const NamedMutexGuard guard{port_.mutex};
    KmunitPortImage& image = *port_.Image();
    image.baudRate = options_.baudRate;
    image.cardsPerGroup = GroupFor(options_);
    image.deviceDelay = options_.deviceDelay;
    image.scanDelay = options_.scanDelay;
    image.lineWait = options_.lineWait;
    image.timeoutFactor = FactorFor(options_);
}

void BusLine::Run() {
    while (true) {
        bool open = false;
        for (auto& path : paths_) open = path->port.Open() || open;
        anyOpen_ = open;
        WriteTiming();
        const int result = PollCycle();
        if (result == kStopped) return;
        anyOpen_ = std::ranges::any_of(paths_, [](const auto& path) { return path->port.IsOpen(); });
        const milliseconds pause = anyOpen_ ? milliseconds{+options_.scanDelay} : RetryPeriod();
        if (!worker_.Idle(pause)) return;
        if (optionsChanged_.exchange(false)) ApplyOptions();
    }
}

void BusLine::Finish() {
    for (auto& path : paths_) path->port.Close();
    anyOpen_ = false;
    const NamedMutexGuard guard{port_.mutex};
    ResetImage(*port_.Image());
}

int BusLine::PollCycle() {
    const Clock::time_point start = Clock::now();
    for (int device = 1; device <= kKmunitUnits; ++device) {
        const int result = PollDevice(device);
        if (result == kStopped) return result;
        if (options_.deviceDelay > 0 &&
            !Pause({.deadline = milliseconds{+options_.deviceDelay}, .stop = worker_.StopFd()})) {
            return kStopped;
        }
    }
    const NamedMutexGuard guard{port_.mutex};
    KmunitPortImage& image = *port_.Image();
    const Durations cycle =
        WithDuration({image.lastCycle, image.shortestCycle, image.longestCycle}, Milliseconds(start));
    image.lastCycle = cycle.last;
    image.shortestCycle = cycle.shortest;
    image.longestCycle = cycle.longest;
    return 0;
}

int BusLine::PollDevice(int device) {
    Transaction transaction{.device = device};
    {
        const NamedMutexGuard guard{port_.mutex};
        if (port_.Image()->users[device - 1] == 0) return 0;
    }
    for (const BusCommand command : {BusCommand::GetId, BusCommand::Read, BusCommand::Write}) {
        const int result = Transact(command, device, transaction);
        if (result <= 0 || result == 2) return result;
    }
    return 1;
}

// Prepares, exchanges and applies one transaction: 1 done, 0 the unit is down or has no card, 2 it has lost its
// last user meanwhile, kStopped.
int BusLine::Transact(BusCommand command, int device, Transaction& transaction) {
    transaction = {.command = command, .device = device};
    {
        const NamedMutexGuard guard{port_.mutex};
        const KmunitPortImage& image = *port_.Image();
        transaction.groupSize = std::max(+image.cardsPerGroup, 1);
        KmunitDeviceRecord& record = Record(device);
        bool any = false;
        for (int card = 0; card < kSlots; ++card) {
            int& count = transaction.registers[card];
            const cards::KmunitCardImage& read = record.reads[card];
            const cards::KmunitCardImage& write = record.writes[card];
            const KmunitCardSlot& slot = record.slots[card];
            if (command == BusCommand::GetId) {
                count = 1;
                transaction.knownCard[card] = slot.type != 0;
            } else if (command == BusCommand::Read) {
                count = Polled(read.status) ? slot.readRegisters : 0;
            } else {
                const KmunitWriteRequest& request = record.writeRequests[card];
                const bool due = slot.type != 0 && slot.type == request.type && Polled(write.status);
                count = due ? std::clamp(+request.registers, 0, kRegisters) : 0;
                std::memcpy(transaction.output[card].data(), write.data, sizeof write.data);
            }
            any = any || count > 0;
        }
        // Without registers to move nothing is sent, and nothing counts as asked.
        if (!any) return 1;
        for (int card = 0; card < kSlots; ++card) {
            if (command == BusCommand::GetId) ++record.reads[card].identifications;
            if (command == BusCommand::Read) ++record.reads[card].transactions;
            if (command == BusCommand::Write) ++record.writes[card].transactions;
        }
    }
    if (command != BusCommand::GetId &&
        !Pause({.deadline = milliseconds{std::max(+options_.lineWait, kShortestLineWait)}, .stop = worker_.StopFd()})) {
        return kStopped;
    }

    const Clock::time_point start = Clock::now();
    const Exchange exchange = RunOnPorts(transaction);
    if (exchange.port == kStopped) return kStopped;

    const NamedMutexGuard guard{port_.mutex};
    KmunitDeviceRecord& record = Record(device);
    NoteLine(device, exchange.port);
    int result = 1;
    if (port_.Image()->users[device - 1] == 0) {
        result = 2;
    } else if (exchange.failed) {
        for (int card = 0; card < kSlots; ++card) {
            if (command == BusCommand::GetId) ++record.reads[card].failedIdentifications;
            if (command == BusCommand::Read) ++record.reads[card].failed;
            if (command == BusCommand::Write) ++record.writes[card].failed;
        }
        MarkDown(record);
        result = 0;
    } else if (command == BusCommand::GetId) {
        result = ApplyGetId(record, exchange.reply);
    } else if (command == BusCommand::Read) {
        ApplyRead(record, transaction, exchange.reply);
    } else {
        ApplyWrite(record, transaction, exchange.reply);
    }
    const int kind = KindOf(command);
    const Durations times =
        WithDuration({record.lastTime[kind], record.shortestTime[kind], record.longestTime[kind]}, Milliseconds(start));
    record.lastTime[kind] = times.last;
    record.shortestTime[kind] = times.shortest;
    record.longestTime[kind] = times.longest;
    return result;
}

BusLine::Exchange BusLine::RunOnPorts(const Transaction& transaction) {
    const Bytes frame = BuildFrame(transaction);
    Exchange outcome;
    outcome.reply = CheckReply(transaction, {}, log_);
    bool anyOpen = false;
    const int count = static_cast<int>(paths_.size());
    for (int tries = 0; tries < count; ++tries) {
        Path& path = *paths_[current_];
        if (path.port.IsOpen()) {
            anyOpen = true;
            if (TryPort(path, transaction, frame, outcome)) return outcome;
            if (outcome.port == kStopped) return outcome;
        } else {
            path.port.Write(frame);  // tells that the port is closed
        }
        if (count > 1 && tries + 1 < count) {
            current_ = (current_ + 1) % count;
            log_.Debug("Line switched to %s", paths_[current_]->log.Name());
        }
    }
    if (!anyOpen) {
        const NamedMutexGuard guard{port_.mutex};
        KmunitDeviceRecord& record = Record(transaction.device);
        ++record.transactions;
        ++record.incomplete;
        record.incompleteInRow = std::min(record.incompleteInRow + 1, kFailuresToGiveUp);
        outcome.failed = record.incompleteInRow == kFailuresToGiveUp;
    }
    outcome.port = 0;
    return outcome;
}

// True when this port takes the transaction.
bool BusLine::TryPort(Path& path, const Transaction& transaction, ByteView frame, Exchange& outcome) {
    outcome.port = 0;
    const IoStatus written = path.port.Write(frame);
    if (written == IoStatus::Stopped) {
        outcome.port = kStopped;
        return false;
    }
    if (written != IoStatus::Ok) return false;
    log_.Print(kLogTrace, "Write %d bytes", frame.size());

    std::array<std::byte, kReceiveBuffer> buffer{};
    const std::size_t expected = std::min(frame.size() / 2, buffer.size());
    const milliseconds timeout{ReplyTimeout(options_.baudRate, frame.size(), FactorFor(options_))};
    const Deadline deadline{timeout};
    const IoResult read =
        path.port.Read(std::span{buffer}.first(expected), {.firstByte = deadline, .gap = timeout, .whole = deadline});
    if (read.status == IoStatus::Stopped) {
        outcome.port = kStopped;
        return false;
    }
    if (read.status != IoStatus::Ok && read.status != IoStatus::Timeout) return false;
    const ByteView reply = std::span{buffer}.first(read.Ok() ? read.count : 0);
    if (reply.empty()) log_.Debug("Read timeout");
    log_.Print(kLogTrace, "Read %d bytes", reply.size());

    outcome.reply = CheckReply(transaction, reply, log_);
    const int device = transaction.device;
    if (outcome.reply.complete) {
        log_.Print(kLogDump, "Device %d: TA complete: write %d, read %d of %d bytes", device, frame.size(),
                   reply.size(), frame.size() / 2);
    } else {
        log_.Debug("Device %d: TA incomplete: write %d, read %d of %d bytes", device, frame.size(), reply.size(),
                   frame.size() / 2);
    }
    DumpBuffers(device, transaction, frame, reply);

    const NamedMutexGuard guard{port_.mutex};
    KmunitDeviceRecord& record = Record(device);
    ++record.transactions;
    if (outcome.reply.complete) {
        outcome.failed = false;
    } else {
        ++record.incomplete;
        record.incompleteInRow = std::min(record.incompleteInRow + 1, kFailuresToGiveUp);
        outcome.failed = record.incompleteInRow == kFailuresToGiveUp;
    }
    if (outcome.failed) return false;
    if (transaction.command == BusCommand::GetId && !ShowsLiveCard(record, outcome.reply)) return false;
    outcome.port = current_ + 1;
    return true;
}

void BusLine::DumpBuffers(int device, const Transaction& transaction, ByteView frame, ByteView reply) const {
    if (!LogEnabled(kLogDump)) return;
    const std::size_t group = static_cast<std::size_t>(std::max(transaction.groupSize, 1));
    const std::string_view name = CommandName(transaction.command);
    log_.Print(kLogDump, "Device %d: %s TX buffer dump (size %d):", device, name, frame.size());
    for (std::size_t row = 0; row < frame.size(); row += 2 * group) {
        std::string line;
        for (std::size_t slot = row; slot + 1 < frame.size() && slot < row + 2 * group; slot += 2) {
            line += StrPrintf("%02X %02X  ", frame[slot], frame[slot + 1]);
        }
        log_.Print(kLogDump, "%s", line);
    }
    log_.Print(kLogDump, "Device %d: %s RX buffer dump (size %d):", device, name, reply.size());
    for (std::size_t row = 0; row < reply.size(); row += group) {
        std::string line;
        for (std::size_t slot = row; slot < reply.size() && slot < row + group; ++slot) {
            line += StrPrintf("   %02X  ", reply[slot]);
        }
        log_.Print(kLogDump, "%s", line);
    }
}

void BusLine::NoteLine(int device, int port) {
    KmunitDeviceRecord& record = Record(device);
    const int was = record.workLine;
    record.workLine = port;
    if (was == port) return;
    if (was == 0) {
        log_.Print(kLogRuntime, "Device %d is online", device);
    } else if (port == 0) {
        log_.Print(kLogRuntime, "Device %d is offline", device);
    } else {
        log_.Print(kLogRuntime, "Device %d switched to line %s", device, paths_[port - 1]->log.Name());
    }
}

void BusLine::MarkUp(KmunitDeviceRecord& record) {
    record.incompleteInRow = 0;
    if (record.state != cards::kLineWorking) {
        log_.Print(kLogInfo, "Device %d: State UP, status %s", record.deviceIndex + 1,
                   cards::KmbusGetLineStatusString(cards::kLineWorking));
    }
    record.state = cards::kLineWorking;
}

void BusLine::MarkDown(KmunitDeviceRecord& record) {
    record.incompleteInRow = kFailuresToGiveUp;
    if (record.state != cards::kLineError) {
        log_.Print(kLogInfo, "Device %d: State DOWN, status %s", record.deviceIndex + 1,
                   cards::KmbusGetLineStatusString(cards::kLineError));
    }
    record.state = cards::kLineError;
    record.cardsFound = 0;
    for (int card = 0; card < kSlots; ++card) {
        record.reads[card].status = cards::kCardInvalid;
        record.writes[card].status = cards::kCardInvalid;
        if (record.slots[card].type != 0) LogCard(record, card, "state DOWN");
        record.slots[card] = {};
    }
}

void BusLine::LogCard(const KmunitDeviceRecord& record, int card, std::string_view what) const {
    const int type = record.slots[card].type != 0 ? record.slots[card].type : record.reads[card].type;
    log_.Print(kLogInfo, "Device %d: Card %d: %s, %s, status %s:%s", record.deviceIndex + 1, card + 1,
               cards::CardName(type), what, CardStatus(record.reads[card].status),
               CardStatus(record.writes[card].status));
}

void BusLine::LoseCard(KmunitDeviceRecord& record, int card) {
    record.reads[card].status = cards::kCardLost;
    record.writes[card].status = cards::kCardLost;
    LogCard(record, card, "state DOWN");
    record.slots[card] = {};
}

void BusLine::TakeCard(KmunitDeviceRecord& record, int card, int type) {
    cards::KmunitCardImage& read = record.reads[card];
    cards::KmunitCardImage& write = record.writes[card];
    KmunitCardSlot& slot = record.slots[card];
    read.type = type;
    write.type = type;
    read.failuresInRow = 0;
    write.failuresInRow = 0;
    std::fill_n(read.data, 2 * std::clamp(+slot.readRegisters, 0, kRegisters), std::uint8_t{0});
    int readRegisters = 0;
    int writeRegisters = 0;
    cards::KmbusGetCardRegCounts(type, readRegisters, writeRegisters);
    slot = {.type = type, .readRegisters = readRegisters, .writeRegisters = writeRegisters};
    read.registers = readRegisters;
    read.status = cards::kCardInitial;
    write.registers = writeRegisters;
    const int requested = record.writeRequests[card].type;
    write.status = requested != 0 && requested != type ? cards::kCardLost : cards::kCardInitial;
    record.idFailuresInRow[card] = 0;
    LogCard(record, card, "state UP");
}

int BusLine::ApplyGetId(KmunitDeviceRecord& record, const TransactionReply& reply) {
    if (reply.complete) MarkUp(record);
    const int device = record.deviceIndex + 1;
    for (int card = 0; card < kSlots; ++card) {
        const int code = reply.codes[card];
        const int type = reply.data[card][0] | reply.data[card][1] << 8;
        const int held = record.slots[card].type;
        if (code != kCardOk) ++record.reads[card].failedIdentifications;
        if (code == kCardOk && KnownType(type)) {
            if (type == held) {
                record.idFailuresInRow[card] = 0;
            } else {
                TakeCard(record, card, type);
            }
            continue;
        }
        if (code == kCardOk && held == 0) {
            if (type != 0)
                log_.Rejected("Device %d: Card %d: GET ID response error. 0x%04X unknown card", device, card + 1, type);
            continue;
        }
        if (code == kCardOk) {
            log_.Rejected("Device %d: Card %d: GET ID response error from %s. 0x%04X unknown card", device, card + 1,
                          cards::CardName(held), type);
        }
        if (held != 0 && ++record.idFailuresInRow[card] >= kFailuresToGiveUp) LoseCard(record, card);
    }
    record.cardsFound = static_cast<int>(
        std::ranges::count_if(record.slots, [](const KmunitCardSlot& slot) { return slot.type != 0; }));
    return record.cardsFound > 0 ? 1 : 0;
}

void BusLine::ApplyRead(KmunitDeviceRecord& record, const Transaction& transaction, const TransactionReply& reply) {
    if (reply.complete) MarkUp(record);
    for (int card = 0; card < kSlots; ++card) {
        const int count = transaction.registers[card];
        if (count == 0) continue;
        cards::KmunitCardImage& read = record.reads[card];
        if (reply.codes[card] != kCardOk) {
            ++read.failed;
            read.failuresInRow = std::min(read.failuresInRow + 1, kFailuresToGiveUp);
            if (read.failuresInRow == kFailuresToGiveUp && read.status != cards::kCardError) {
                read.status = cards::kCardError;
                LogCard(record, card, "read ERROR");
            }
            continue;
        }
        read.failuresInRow = 0;
        if (read.status != cards::kCardWorking) {
            read.status = cards::kCardWorking;
            LogCard(record, card, "read OK");
        }
        std::copy_n(reply.data[card].begin(), 2 * count, read.data);
    }
}

void BusLine::ApplyWrite(KmunitDeviceRecord& record, const Transaction& transaction, const TransactionReply& reply) {
    if (reply.complete) MarkUp(record);
    for (int card = 0; card < kSlots; ++card) {
        if (transaction.registers[card] == 0) continue;
        cards::KmunitCardImage& write = record.writes[card];
        if (reply.codes[card] != kCardOk) {
            ++write.failed;
            write.failuresInRow = std::min(write.failuresInRow + 1, kFailuresToGiveUp);
            if (write.failuresInRow == kFailuresToGiveUp && write.status != cards::kCardError) {
                write.status = cards::kCardError;
                LogCard(record, card, "write ERROR");
            }
            continue;
        }
        write.failuresInRow = 0;
        if (write.status != cards::kCardWorking) {
            write.status = cards::kCardWorking;
            LogCard(record, card, "write OK");
        }
    }
}

}  // namespace velmora::kmunit
