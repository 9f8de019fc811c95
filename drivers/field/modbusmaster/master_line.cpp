#include "drivers/field/modbusmaster/master_line.h"

#include "drivers/common/counter.h"
#include "drivers/field/modbusmaster/counters.h"

namespace velmora::modbus {
namespace {

using Outcome = Transaction::Outcome;

constexpr std::string_view kVersion = "4.0.27.29";

}  // namespace

MasterLine::MasterLine(ModbusLineType type, std::string_view name, const ModbusLineOptions& options)
    : type_{type},
      log_{name},
      options_{options},
      transport_{type == ModbusLineType::Tcp ? MakeTcpTransport(log_, worker_.StopFd(), options)
                                             : MakeSerialTransport(type, log_, worker_.StopFd(), options)} {
    const ThreadLabel label{type == ModbusLineType::Tcp ? "modbusmaster.tcp" : "modbusmaster.com", kVersion};
    worker_.Start(
        log_, label, [this] { RunPollLoop(worker_, *this); }, [this] { Close(); });
}

void MasterLine::SetOptions(const ModbusLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

int MasterLine::CreateDevice(std::uint8_t address) {
    const std::scoped_lock lock{mutex_};
    if (!devices_.try_emplace(address, address).second) _winseterrno(kEEXIST);
    return address;
}

int MasterLine::DeleteDevice(int address) {
    if (!IsAddress(address)) return Fail(kEINVAL);
    const std::scoped_lock lock{mutex_};
    devices_.erase(address);
    return 0;
}

ModbusMasterDiagnostic MasterLine::Diagnostic() const {
    const std::scoped_lock lock{mutex_};
    return diagnostic_;
}

void MasterLine::ResetDiagnostics() {
    const std::scoped_lock lock{mutex_};
    diagnostic_ = {};
    for (auto& [address, device] : devices_) device.diagnostic = {};
}

void MasterLine::TakeNewOptions() {
    if (const std::optional<ModbusLineOptions> options = options_.TakeChange()) transport_->SetOptions(*options);
    requests_.SetOpen(IsOpen());
}

void MasterLine::Open() {
    transport_->Open();
    requests_.SetOpen(IsOpen());
}

void MasterLine::Close() {
    requests_.SetOpen(false);
    transport_->Close();
}

bool MasterLine::RunPass() {
    const auto start = Deadline::Clock::now();
    bool polled = false;
    for (std::optional<int> address = NextAddress(0); address; address = NextAddress(*address + 1)) {
        Visit visit{.address = *address};
        if (!RunVisit(visit)) return false;
        polled |= visit.polled;
    }
    if (!ServeRequests()) return false;

    const std::scoped_lock lock{mutex_};
    if (polled) CountCycle(diagnostic_, TimeSince(start));
    return true;
}

bool MasterLine::ServeRequests() {
    while (const std::unique_ptr<DriverIrp> request = requests_.TakeOldest()) {
        const Head head = HeadOf(request->Request());
        log_.Debug("Sending request, device %u, func 0x%02X", head.unit, head.function);
        const Transaction transaction = Exchange(request->Request());
        if (transaction.outcome == Outcome::Stopped) return false;

        LogAnswer(transaction.answer, log_);
        const bool broadcast = transaction.outcome == Outcome::Sent;
        request->Complete(transaction.answer,
                          broadcast ? kRequestDone : CompletionStatus(request->Request(), transaction.answer, log_));
    }
    return true;
}

bool MasterLine::RunVisit(Visit& visit) {
    while (ServeRequests()) {
        const std::optional<Poll> poll = NextPoll(visit);
        if (!poll) return true;

        const ModbusRange& range = poll->range;
        log_.Debug("Reading registers, device %u, func 0x%02X, start %u, count %u", poll->address, poll->function,
                   range.start, range.count);
        const Transaction transaction =
            Exchange(BuildRequest(poll->address, poll->function, {range.start, range.count}));
        if (transaction.outcome == Outcome::Stopped) return false;
        visit.polled = true;
        if (!TakeAnswer(visit, *poll, CheckPollAnswer(*poll, transaction.answer, log_))) return true;
    }
    return false;
}

std::optional<int> MasterLine::NextAddress(int from) const {
    const std::scoped_lock lock{mutex_};
    const auto next = devices_.lower_bound(from);
    return next != devices_.end() ? std::optional{next->first} : std::nullopt;
}

std::optional<Poll> MasterLine::NextPoll(Visit& visit) {
    const std::scoped_lock lock{mutex_};
    PolledDevice* device = FindDevice(visit.address);
    if (device == nullptr) return std::nullopt;
    if (std::exchange(device->configChanged, false)) visit = {.address = visit.address};

    const std::optional<Poll> poll = device->NextPoll(visit.cursor, Deadline::Clock::now());
    if (!poll && visit.polled) CountCycle(device->diagnostic, TimeSince(visit.start));
    return poll;
}

bool MasterLine::TakeAnswer(const Visit& visit, const Poll& poll, const PollAnswer& answer) {
    const std::scoped_lock lock{mutex_};
    PolledDevice* device = FindDevice(visit.address);
    if (device == nullptr) {
        log_.Debug("Response ingored, device deleted");
        return false;
    }
    if (device->configChanged) {
        log_.Debug("Response ingored, device config changed");
        device->Repeat(poll);
        return true;
    }

    const bool wasOnline = device->IsOnline();
    device->Take(poll, answer);
    const bool online = device->IsOnline();
    if (online != wasOnline) log_.Print(kLogRuntime, "Device %u is %s", poll.address, online ? "online" : "offline");
    // A silent device costs the line one transaction a pass, not one a range.
    if (!online) CountCycle(device->diagnostic, TimeSince(visit.start));
    return online;
}

Transaction MasterLine::Exchange(ByteView message) {
    const Transaction transaction = transport_->Exchange(message);
    requests_.SetOpen(IsOpen());

    const std::scoped_lock lock{mutex_};
    CountTransaction(diagnostic_, transaction);
    if (transaction.outcome == Outcome::Sent) Increase(diagnostic_.broadcasts);
    PolledDevice* device = FindDevice(HeadOf(message).unit);
    if (device != nullptr && !device->configChanged) CountTransaction(device->diagnostic, transaction);
    return transaction;
}

PolledDevice* MasterLine::FindDevice(int address) {
    const auto found = devices_.find(address);
    return found != devices_.end() ? &found->second : nullptr;
}

}  // namespace velmora::modbus
