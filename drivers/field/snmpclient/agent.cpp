#include "drivers/field/snmpclient/agent.h"

#include <cstring>

#include "core/errors/errors.h"
#include "platform/os/last_error.h"

namespace velmora::snmp {
namespace {

constexpr std::string_view kVersion = "4.0.27.10";
constexpr std::size_t kGetBindingRoom = 1500;
constexpr std::chrono::milliseconds kSendPause{10};
constexpr std::chrono::seconds kLookupLimit{10};
constexpr std::size_t kShortestAnswer = 2;  // a binding list that says anything

std::string DescribeCommand(ByteView command) {
    return StrPrintf("command length %d bytes", command.size());
}

int OtherBlock(int block) {
    return 1 - block;
}

}  // namespace

Agent::Agent(int user, std::string_view name, const SnmpclientDeviceOptions& options)
    : user_{user}, log_{name}, options_{options}, current_{options}, commands_{log_, worker_, DescribeCommand, 1} {
    worker_.Start(
        log_, {"snmpclient.udp", kVersion}, [this] { Run(); },
        [this] {
            CloseSocket();
            commands_.SetOpen(false);
        });
}

void Agent::SetOptions(const SnmpclientDeviceOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

int Agent::SetVars(std::span<const std::string_view> oids, std::span<std::int32_t> numbers) {
    std::vector<Variable> fresh;
    fresh.reserve(oids.size());
    for (const std::string_view text : oids) {
        std::vector<std::int32_t> oid(kSnmpMaxOidLength);
        const int count = ParseOid(text, oid);
        if (count < 0) return Fail(kEINVAL);
        oid.resize(static_cast<std::size_t>(count));
        fresh.push_back({.oid = std::move(oid)});
    }

    const std::scoped_lock lock{mutex_};
    for (Variable& variable : fresh) {
        const auto old = std::find_if(variables_.rbegin(), variables_.rend(),
                                      [&](const Variable& known) { return known.oid == variable.oid; });
        if (old != variables_.rend()) std::ranges::copy(old->places, variable.places);
    }
    variables_ = std::move(fresh);
    listChanged_ = true;
    for (std::size_t i = 0; i < variables_.size() && i < numbers.size(); ++i) numbers[i] = static_cast<int>(i + 1);
    return static_cast<int>(variables_.size());
}

int Agent::AddVar(std::string_view text) {
    std::vector<std::int32_t> oid(kSnmpMaxOidLength);
    const int count = ParseOid(text, oid);
    if (count < 0) return Fail(kEINVAL);
    oid.resize(static_cast<std::size_t>(count));

    const std::scoped_lock lock{mutex_};
    variables_.push_back({.oid = std::move(oid)});
    listChanged_ = true;
    return static_cast<int>(variables_.size());
}

int Agent::DataSize() const {
    const std::scoped_lock lock{mutex_};
    const Block& block = blocks_[readBlock_];
    if (block.count == 0) return 0;
    return static_cast<int>(block.data.size() + kSnmpVarDataHead * static_cast<std::size_t>(block.count));
}

int Agent::GetData(std::span<std::byte> buffer, std::uint32_t& size, std::span<const std::int32_t> numbers) const {
    const std::scoped_lock lock{mutex_};
    const Block& block = blocks_[readBlock_];
    if (block.count == 0) return 0;
    int records = 0;
    std::size_t written = 0;
    for (const std::int32_t number : numbers) {
        if (number < 1 || number > std::ssize(variables_)) continue;
        const Place& place = variables_[static_cast<std::size_t>(number - 1)].places[readBlock_];
        if (written + kSnmpVarDataHead + place.length > buffer.size()) break;
        const SnmpclientVarDataHead head{.number = number, .length = static_cast<std::int32_t>(place.length)};
        std::memcpy(buffer.data() + written, &head, sizeof head);
        std::memcpy(buffer.data() + written + sizeof head, block.data.data() + place.offset, place.length);
        written += sizeof head + place.length;
        ++records;
    }
    size = static_cast<std::uint32_t>(written);
    return records;
}

void Agent::Run() {
    const std::chrono::milliseconds retryPeriod = RetryPeriod();
    do {
        if (const std::optional<SnmpclientDeviceOptions> changed = options_.TakeChange()) {
            if (changed->port != current_.port) CloseSocket();
            current_ = *changed;
        }
        if (!socket_) Connect();
        if (!RunRound()) return;
    } while (worker_.Idle(socket_ ? Deadline{std::chrono::milliseconds{current_.scanDelay}} : Deadline{retryPeriod}));
}

void Agent::Connect() {
    const int level = log_.NextAttemptLevel(kLogRuntime);
    log_.Print(level, "Looking up host address");
    const HostAddresses host = ResolveHost(log_.Name(), {kLookupLimit, worker_.StopFd()});
    if (host.status != IoStatus::Ok) {
        log_.ErrorOnce("Unable to lookup host", SocketErrorFromErrno(errno));
        return;
    }
    socket_ = DatagramSocket::Bind();
    if (!socket_) {
        log_.ErrorOnce("Unable to create socket", SocketErrorFromErrno(errno));
        return;
    }
    agent_ = {.address = host.addresses.front(), .port = static_cast<std::uint16_t>(current_.port)};
    socketOpen_ = true;
    log_.ForgetFailures();
    log_.Print(level, "Connected to %s on port %d/udp", agent_.address.Text(), current_.port);
}

void Agent::CloseSocket() {
    if (!socket_) return;
    socket_.Close();
    socketOpen_ = false;
    online_ = false;
    commands_.SetOpen(false);
    log_.Print(kLogRuntime, "Connection closed");
}

bool Agent::RunRound() {
    const int write = OtherBlock(readBlock_);
    {
        const std::scoped_lock lock{mutex_};
        blocks_[write].used = 0;
        blocks_[write].count = 0;
        for (Variable& variable : variables_) variable.places[write] = {};
    }
    std::array<std::byte, kGetBindingRoom> binding{};
    // A round that the agent answered only with errors leaves no value readable, not the last round's.
    bool answered = false;
    for (std::size_t next = 0;;) {
        // A queued command goes out before the next variable.
        if (!ServeCommand()) return false;

        std::unique_lock lock{mutex_};
        if (std::exchange(listChanged_, false)) {
            readBlock_ = write;
            return true;
        }
        if (next >= variables_.size()) {
            if (answered) readBlock_ = write;
            return true;
        }
        const std::vector<std::int32_t> oid = variables_[next].oid;
        lock.unlock();

        const std::byte* end = SnmpBuildVarOp(binding, oid, kAsnNull, {});
        if (end == nullptr) {
            ++next;
            continue;
        }
        if (LogEnabled(kLogDebug)) log_.Debug("Sending request, OID %s", OidText(oid));
        const Exchanged exchanged = Exchange(kGetRequest, current_.readCommunity, ByteView{binding.data(), end});
        if (exchanged.outcome == Outcome::Stopped) return false;
        if (exchanged.outcome == Outcome::Silent) {
            GoOffline();
            return true;
        }
        log_.Debug("Received response, data %d bytes", exchanged.response.bindings.size());

        lock.lock();
        if (std::exchange(listChanged_, false)) {
            readBlock_ = write;
            return true;
        }
        answered = true;
        if (!online_.exchange(true)) log_.Print(kLogRuntime, "Device is online");
        commands_.SetOpen(true);
        if (TakeErrorStatus(variables_[next], exchanged.response.errorStatus)) {
            Store(next, write, exchanged.response.bindings);
        }
        ++next;
    }
}

void Agent::Store(std::size_t index, int write, ByteView bindings) {
    Block& block = blocks_[write];
    Place& place = variables_[index].places[write];
    const std::size_t needed = block.used + bindings.size();
    try {
        if (needed > block.data.size()) block.data.resize(needed);
    } catch (const std::bad_alloc&) {
        if (!std::exchange(memoryReported_, true)) log_.Print(kLogError, "Not enougth memory for data buffer");
        place = {};
        return;
    }
    memoryReported_ = false;
    std::ranges::copy(bindings, block.data.begin() + static_cast<std::ptrdiff_t>(block.used));
    place = {.offset = block.used, .length = bindings.size()};
    block.used = needed;
    ++block.count;
}

bool Agent::TakeErrorStatus(Variable& variable, std::int32_t status) const {
    const std::int32_t before = std::exchange(variable.errorStatus, status);
    if (status == 0) return true;
    // A version 1 agent answers an OID that it has not with the NULL that it was sent, which is no value.
    if (status != before) {
        log_.Print(kLogWarning, "Response error status %d (%s), OID %s", status, ErrorStatusName(status),
                   OidText(variable.oid));
    }
    return false;
}

bool Agent::ServeCommand() {
    const std::unique_ptr<DriverIrp> command = commands_.TakeOldest();
    if (!command) return true;
    log_.Debug("Sending request, data %d bytes", command->Request().size());
    const Exchanged exchanged = Exchange(kSetRequest, current_.writeCommunity, command->Request());
    if (exchanged.outcome == Outcome::Stopped) return false;
    if (exchanged.outcome == Outcome::Silent) return true;  // the command fails as it goes

    const ByteView bindings = exchanged.response.bindings;
    log_.Debug("Received response, data %d bytes", bindings.size());
    Bytes reply;
    ByteWriter out{reply};
    out.Write(SnmpclientVarDataHead{.number = 1, .length = static_cast<std::int32_t>(bindings.size())});
    out.Append(bindings);
    command->Complete(reply, bindings.size() >= kShortestAnswer ? exchanged.response.errorStatus : kRequestFailed);
    return true;
}

void Agent::GoOffline() {
    // Values and commands go first, so that whoever sees the device offline finds neither.
    {
        const std::scoped_lock lock{mutex_};
        blocks_[0].count = 0;
        blocks_[1].count = 0;
    }
    commands_.SetOpen(false);
    if (online_.exchange(false)) log_.Print(kLogRuntime, "Device is offline");
}

Agent::Exchanged Agent::Exchange(std::uint8_t pdu, std::string_view community, ByteView bindings) {
    if (!socket_) {
        log_.Debug("Unable to send data. No connection");
        return {};
    }
    for (int attempt = 0; attempt < current_.retryCount; ++attempt) {
        // The counter runs on past the largest id into the negative ones, as a two's-complement word does.
        requestId_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(requestId_) + 1U);
        const std::int32_t id = requestId_;
        const Bytes message = BuildRequest(pdu, community, id, bindings);
        if (message.empty() || !Send(message)) {
            CloseSocket();
            return {};
        }
        const Deadline deadline = Deadline::FromTimeout(current_.readTimeout);
        for (;;) {
            Endpoint sender;
            const IoResult received = socket_.ReceiveFrom(received_, sender, {deadline, worker_.StopFd()});
            if (received.status == IoStatus::Stopped) return {.outcome = Outcome::Stopped};
            if (received.status == IoStatus::Timeout) {
                log_.Debug("Receive timeout");
                break;
            }
            if (!received.Ok()) {
                log_.ErrorOnce("Unable to receive data", SocketErrorFromErrno(errno));
                CloseSocket();
                return {};
            }
            const ByteView datagram{received_.data(), received.count};
            if (LogEnabled(kLogDump))
                log_.Print(kLogDump, "Receive %d bytes: %s", datagram.size(), DumpMasked(datagram));
            const std::optional<Response> response = sender == agent_ ? ParseResponse(datagram, id) : std::nullopt;
            if (response) return {.outcome = Outcome::Answered, .response = *response};
            log_.Debug("Invalid response PDU, response %d dropped", id);
        }
    }
    return {};
}

bool Agent::Send(ByteView message) {
    if (LogEnabled(kLogDump)) log_.Print(kLogDump, "Send %d bytes: %s", message.size(), DumpMasked(message));
    if (socket_.SendTo(message, agent_)) return true;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (Pause({kSendPause, worker_.StopFd()})) log_.Print(kLogError, "Send timeout");
        return false;
    }
    log_.ErrorOnce("Unable to send data", SocketErrorFromErrno(errno));
    return false;
}

}  // namespace velmora::snmp
