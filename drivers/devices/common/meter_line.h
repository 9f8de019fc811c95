// The frame of every meter and device driver: up to 256 lines by slot, each with its devices by slot, its serial port
// and one thread that polls the devices in turn. A driver supplies a MeterProfile and its device class; its exports
// are one-line forwards to MeterLines. The line's lock guards the device table, the masks and the data blocks, and is
// never held while a request is on the wire.
//
// A Device is created under the lock and offers, all called under the lock on the line's thread:
//   int address                                  kept, for the journal
//   void BeginTurn()                             a pass reaches it
//   void UseOptions(const SerialLineOptions&)    optional: the line's options, just before BeginTurn
//   ByteView NextRequest(std::span<std::byte>)   the next request of this turn, built into the buffer; empty ends it
//   bool TakeAnswer(ByteView answer)             empty for silence; false ends the turn
//   ByteView Data() const                        the block that GetDeviceData copies
//   int CopyResult(int count) const              optional: what GetDeviceData returns, else the count copied
// and LineLog& log as the place where it journals; the frame sets it.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "drivers/common/exceptions.h"
#include "drivers/common/line_loops.h"
#include "drivers/common/line_table.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/slot_table.h"
#include "drivers/common/transaction.h"

namespace velmora {

// What tells one meter driver from another.
struct MeterProfile {
    ThreadLabel thread;  // "heatcalc.com"
    int devicesPerLine = 0;
    std::size_t bufferSize = 0;  // of the request and of the answer
    SerialProfile serial{};
    SerialLineOptions defaults{};
    bool (*acceptsType)(int type) = nullptr;  // null: the driver's CreateLine takes no type, and a name must be given
    // The frame when it is a whole answer; else logs why not and gives nothing.
    ByteView (*check)(std::span<std::byte> frame, const LineLog& log) = nullptr;
    // The same, for a driver whose check depends on the line's options; it stands in for `check`.
    ByteView (*checkOn)(std::span<std::byte> frame, const SerialLineOptions& options, const LineLog& log) = nullptr;
};

template <class Device>
class MeterLine final : private PolledLine {
public:
    MeterLine(int type, std::string_view name, const SerialLineOptions& options, const MeterProfile& profile)
        : profile_{profile},
          type_{type},
          log_{name},
          options_{options},
          port_{log_, worker_.StopFd(), options, profile.serial},
          devices_{profile.devicesPerLine},
          request_(profile.bufferSize),
          answer_(profile.bufferSize) {
        worker_.Start(
            log_, profile.thread, [this] { RunPollLoop(worker_, *this); }, [this] { port_.Close(); });
    }
    ~MeterLine() { Stop(); }

    void Stop() { worker_.Stop(); }

    int Type() const { return type_; }
    const std::string& Name() const { return log_.Name(); }
    int State() const { return worker_.LineState(port_.IsOpen()); }

    void SetOptions(const SerialLineOptions& options) {
        options_.Set(options);
        worker_.Wake();
    }

    // `isSame(const Device&)` finds a device that exists already; `make(LineLog&)` gives a new one's shared_ptr.
    template <class IsSame, class Make>
    int CreateDevice(IsSame isSame, Make make) {
        const std::scoped_lock lock{mutex_};
        return devices_.AddUnique(isSame, [&](int) { return make(log_); });
    }

    int DeleteDevice(int index) {
        const std::scoped_lock lock{mutex_};
        return devices_.Take(index) ? 0 : Fail(kEINVAL);
    }

    // Returns `action(Device&)` under the lock; EINVAL for an empty entry.
    template <class Action>
    int WithDevice(int index, Action action) {
        const std::scoped_lock lock{mutex_};
        const std::shared_ptr<Device> device = devices_.At(index);
        return device ? ResultOf(action, *device) : Fail(kEINVAL);
    }

    // Never more than the buffer holds; returns the bytes copied.
    int GetDeviceData(int index, std::span<std::byte> buffer) {
        return WithDevice(index, [&](const Device& device) {
            const ByteView data = device.Data();
            const std::size_t count = std::min(buffer.size(), data.size());
            std::memcpy(buffer.data(), data.data(), count);
            if constexpr (requires { device.CopyResult(0); }) return device.CopyResult(static_cast<int>(count));
            return static_cast<int>(count);
        });
    }

private:
    void TakeNewOptions() override {
        if (const std::optional<SerialLineOptions> options = options_.TakeChange()) port_.SetOptions(*options);
    }
    void Open() override { port_.Open(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    int ScanDelay() const override { return port_.Options().scanDelay; }

    bool RunPass() override {
        for (int index = 0; index < UsedSlots(); ++index) {
            if (!RunTurn(index)) return false;
        }
        return true;
    }

    int UsedSlots() const {
        const std::scoped_lock lock{mutex_};
        return devices_.Used();
    }

    // False when the thread is being stopped.
    bool RunTurn(int index) {
        std::shared_ptr<Device> device;
        {
            const std::scoped_lock lock{mutex_};
            device = devices_.At(index);
            if (!device) return true;
            if constexpr (requires { device->UseOptions(port_.Options()); }) device->UseOptions(port_.Options());
            device->BeginTurn();
        }
        for (;;) {
            ByteView request;
            {
                const std::scoped_lock lock{mutex_};
                if (!StillThere(index, *device)) return true;
                request = device->NextRequest(request_);
            }
            if (request.empty()) return true;
            const Transaction transaction = Transact(port_, request, answer_, check_);
            if (transaction.outcome == Transaction::Outcome::Stopped) return false;

            const std::scoped_lock lock{mutex_};
            if (!StillThere(index, *device)) return true;
            if (!device->TakeAnswer(transaction.answer)) return true;
        }
    }

    bool StillThere(int index, const Device& device) const {
        if (devices_.At(index).get() == &device) return true;
        log_.Debug("Response ingored, device deleted");
        return false;
    }

    const MeterProfile& profile_;
    const int type_;
    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    Worker worker_;
    SerialPort port_;
    mutable std::mutex mutex_;
    SlotTable<Device> devices_;
    std::vector<std::byte> request_;
    std::vector<std::byte> answer_;
    const AnswerCheck check_ = [this](std::span<std::byte> frame) {
        return profile_.checkOn ? profile_.checkOn(frame, port_.Options(), log_) : profile_.check(frame, log_);
    };
};

// The lines of one meter driver, behind its exports. Any thread may call; errors are -1 with the error code.
template <class Device>
class MeterLines {
public:
    using Line = MeterLine<Device>;

    explicit MeterLines(const MeterProfile& profile) : profile_{profile} {}

    int CreateLine(int type, std::string_view name, const SerialLineOptions& options) {
        if (profile_.acceptsType ? !profile_.acceptsType(type) : name.empty()) return Fail(kEINVAL);
        name = CutLineName(name);
        return lines_.Create([&](const Line& line) { return line.Type() == type && line.Name() == name; },
                             [&](int) { return std::make_shared<Line>(type, name, options, profile_); });
    }

    int DeleteLine(int line) { return lines_.Delete(line); }

    int SetLineOptions(int line, const SerialLineOptions& options) {
        return lines_.With(line, [&](Line& found) { found.SetOptions(options); });
    }

    int CheckLineOptions(SerialLineOptions& options) const {
        FillPortDefaults(options, profile_.defaults);
        FillPollDefaults(options, profile_.defaults);
        return 0;
    }

    int GetLineState(int line) const {
        return lines_.With(line, [](Line& found) { return found.State(); });
    }

    template <class IsSame, class Make>
    int CreateDevice(int line, IsSame isSame, Make make) {
        return lines_.With(line, [&](Line& found) { return found.CreateDevice(isSame, make); });
    }

    int DeleteDevice(int line, int device) {
        return lines_.With(line, [&](Line& found) { return found.DeleteDevice(device); });
    }

    int GetDeviceData(int line, int device, std::span<std::byte> buffer) {
        return lines_.With(line, [&](Line& found) { return found.GetDeviceData(device, buffer); });
    }

    // For the mask setters: returns `action(Device&)` under the line's lock.
    template <class Action>
    int WithDevice(int line, int device, Action action) {
        return lines_.With(line, [&](Line& found) { return found.WithDevice(device, action); });
    }

private:
    const MeterProfile& profile_;
    LineTable<Line> lines_;
};

}  // namespace velmora

// The line exports of a driver whose CreateLine takes a type, forwarded to its MeterLines `lines`: CreateLine,
// DeleteLine, SetLineOptions, CheckLineOptions, GetLineState, DeleteDevice and GetDeviceData.
#define VELMORA_DEFINE_METER_LINE_EXPORTS(Prefix, lines)                                                       \
    int Prefix##CreateLine(int /*owner*/, int type, std::string_view name, const SerialLineOptions& options) { \
        return lines.CreateLine(type, name, options);                                                          \
    }                                                                                                          \
    int Prefix##DeleteLine(int line) {                                                                         \
        return lines.DeleteLine(line);                                                                         \
    }                                                                                                          \
    int Prefix##SetLineOptions(int line, const SerialLineOptions& options) {                                   \
        return lines.SetLineOptions(line, options);                                                            \
    }                                                                                                          \
    int Prefix##CheckLineOptions(std::string_view /*reserved*/, SerialLineOptions& options) {                  \
        return lines.CheckLineOptions(options);                                                                \
    }                                                                                                          \
    int Prefix##GetLineState(int line) {                                                                       \
        return lines.GetLineState(line);                                                                       \
    }                                                                                                          \
    int Prefix##DeleteDevice(int line, int device) {                                                           \
        return lines.DeleteDevice(line, device);                                                               \
    }                                                                                                          \
    int Prefix##GetDeviceData(int line, int device, std::span<std::byte> buffer) {                             \
        return lines.GetDeviceData(line, device, buffer);                                                      \
    }
