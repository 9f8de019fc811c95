#include "drivers/devices/dimetix/sensor_line.h"

#include <cstring>

#include "core/errors/errors.h"
#include "drivers/devices/dimetix/replies.h"

namespace velmora::dimetix {
namespace {

constexpr std::string_view kVersion = "4.0.27.14";
constexpr SerialProfile kProfile{.dump = DumpAsText};
constexpr std::size_t kOnlyOne = 1;

std::string DescribeCommand(ByteView command) {
    return StrPrintf("command length %d bytes", command.size());
}

}  // namespace

SensorLine::SensorLine(std::string_view name, const SerialLineOptions& options)
    : log_{name},
      options_{options},
      port_{log_, worker_.StopFd(), options, kProfile},
      queue_{log_, worker_, DescribeCommand, kOnlyOne} {
    worker_.Start(
        log_, {"dimetix.com", kVersion}, [this] { RunPollLoop(worker_, *this); },
        [this] {
            port_.Close();
            AfterClosing();
        });
}

void SensorLine::SetOptions(const SerialLineOptions& options) {
    options_.Set(options);
    worker_.Wake();
}

int SensorLine::Enable(bool enable) {
    const bool was = enabled_.exchange(enable);
    if (enable && !was) worker_.Wake();
    return was ? 1 : 0;
}

int SensorLine::CreateDevice(int sensor) {
    const std::scoped_lock lock{mutex_};
    if (sensors_[sensor]) {
        _winseterrno(kEEXIST);
        return sensor;
    }
    sensors_[sensor] = std::make_shared<Sensor>();
    return sensor;
}

int SensorLine::DeleteDevice(int sensor) {
    const std::scoped_lock lock{mutex_};
    sensors_[sensor].reset();
    return 0;
}

int SensorLine::GetDeviceData(int sensor, std::span<std::byte> buffer) const {
    const std::scoped_lock lock{mutex_};
    if (!sensors_[sensor]) return Fail(kEINVAL);
    const std::size_t count = std::min(buffer.size(), sizeof(FlsDeviceData));
    std::memcpy(buffer.data(), &sensors_[sensor]->data, count);
    return static_cast<int>(count);
}

void SensorLine::TakeNewOptions() {
    if (const std::optional<SerialLineOptions> changed = options_.TakeChange()) port_.SetOptions(*changed);
}

void SensorLine::Open() {
    if (enabled_) {
        port_.Open();
    } else {
        CloseIfDisabled();
    }
    queue_.SetOpen(port_.IsOpen());
}

void SensorLine::CloseIfDisabled() {
    if (enabled_ || !port_.IsOpen()) return;
    log_.Debug("Unable to write data. Line is disabled");
    // Before the port shows closed, so that no caller who sees the line down can still queue a command.
    queue_.SetOpen(false);
    port_.Close();
    AfterClosing();
}

bool SensorLine::RunPass() {
    for (int sensor = 0; sensor < kFlsSensors; ++sensor) {
        if (RunQueued() == Step::Stopped || !Poll(sensor)) return false;
    }
    // Commands that come meanwhile go out before the pause.
    for (Step step = RunQueued(); step != Step::Idle; step = RunQueued()) {
        if (step == Step::Stopped) return false;
    }
    return true;
}

SensorLine::Step SensorLine::RunQueued() {
    const std::unique_ptr<DriverIrp> command = queue_.TakeOldest();
    if (!command) return Step::Idle;
    const std::string_view text = AsText(command->Request());
    if (text.size() >= 3) {
        log_.Debug("Sending command \"%c%c%c\", device %c", text[0], text[1], text[2], text[1]);
    }
    const Transaction transaction = Exchange(command->Request());
    if (transaction.outcome == Transaction::Outcome::Stopped) return Step::Stopped;
    const std::string_view reply = AsText(transaction.answer);
    if (reply.size() >= 3) {
        log_.Debug("Received response \"%c%c%c\", length %d bytes", reply[0], reply[1], reply[2],
                   static_cast<int>(reply.size()));
    }
    command->Complete(transaction.answer, CommandResult(transaction.answer));
    return Step::Done;
}

bool SensorLine::Poll(int sensor) {
    std::shared_ptr<Sensor> asked;
    {
        const std::scoped_lock lock{mutex_};
        asked = sensors_[sensor];
    }
    if (!asked) return true;
    const char address = static_cast<char>('0' + sensor);
    log_.Debug("Sending command \"s%cq\", device %c", address, address);
    const Transaction transaction = Exchange(CommandFrame(Command::Read, sensor));
    if (transaction.outcome == Transaction::Outcome::Stopped) return false;
    Take(sensor, asked, transaction);
    return true;
}

void SensorLine::Take(int sensor, const std::shared_ptr<Sensor>& asked, const Transaction& transaction) {
    const std::scoped_lock lock{mutex_};
    if (sensors_[sensor] != asked) {
        log_.Debug("Response ingored, device deleted");
        return;
    }
    Sensor& record = *asked;
    const bool answered = TakeReading(transaction.answer, sensor, record.data, log_);
    if (!answered) record.data.quality = 0;
    if (answered != record.online) {
        record.online = answered;
        log_.Print(kLogRuntime, "Device %c is %s", static_cast<char>('0' + sensor), answered ? "online" : "offline");
    }
}

Transaction SensorLine::Exchange(ByteView request) {
    CloseIfDisabled();
    Transaction transaction;
    if (port_.IsOpen()) {
        transaction =
            Transact(port_, request, reply_, [this](std::span<std::byte> frame) { return CheckReply(frame, log_); });
    }
    if (!port_.IsOpen()) AfterClosing();
    return transaction;
}

// With the port closed nothing that was asked can be answered.
void SensorLine::AfterClosing() {
    queue_.SetOpen(false);
    const std::scoped_lock lock{mutex_};
    for (const std::shared_ptr<Sensor>& sensor : sensors_) {
        if (!sensor) continue;
        sensor->online = false;
        sensor->data.quality = 0;
    }
}

}  // namespace velmora::dimetix
