// The serial UPS: "Y" and "a" open a session, then every value that "a" listed, with "Q" between rounds.
#include "core/errors/errors.h"
#include "drivers/devices/apc/replies.h"
#include "drivers/devices/apc/ups_line.h"

namespace velmora::apc {
namespace {

constexpr std::string_view kVersion = "4.0.18.18";
constexpr std::size_t kReplySize = 100;
constexpr int kMostAlerts = 3;

constexpr SerialProfile kProfile{.dump = DumpAsText};

class SerialLine final : public UpsLine, private PolledLine {
public:
    SerialLine(std::string_view name, const ApcLineOptions& options)
        : UpsLine{ApcLineType::Serial, name},
          log_{name},
          options_{options.serial},
          port_{log_, worker_.StopFd(), options.serial, kProfile} {
        worker_.Start(
            log_, {"apc.com", kVersion}, [this] { RunPollLoop(worker_, *this); }, [this] { port_.Close(); });
    }
    ~SerialLine() override { Stop(); }

    void Stop() override { worker_.Stop(); }
    int State() const override { return worker_.LineState(online_); }

    int SetOptions(const ApcLineOptions& options) override {
        options_.Set(options.serial);
        worker_.Wake();
        return 0;
    }

    int Control(int /*command*/, int /*value*/, int* result, const IpcEventRecord* event) override {
        if (result != nullptr) *result = -1;
        if (event != nullptr) IpcSetEvent(IpcEventRecord{*event});
        return velmora::Fail(kENOSYS);
    }

    ApcLineData Data() override {
        const std::scoped_lock lock{mutex_};
        ApcLineData copy = data_;
        if (!capabilitiesKnown_ || !copy.quality.Has(UpsQuality::Status)) copy.status.Set(UpsStatus::NoComm);
        return copy;
    }

private:
    void TakeNewOptions() override {
        if (const std::optional<SerialLineOptions> changed = options_.TakeChange()) port_.SetOptions(*changed);
    }
    void Open() override { port_.Open(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    int ScanDelay() const override { return port_.Options().scanDelay; }

    bool RunPass() override {
        for (;;) {
            const char letter = kSerialTable[current_].letter;
            const std::optional<std::string> reply = Ask(letter);
            if (!reply) return false;
            std::unique_lock lock{mutex_};
            const Reply kind = TakeSerialReply(current_, *reply, data_, supported_);
            if (kind == Reply::Good) {
                if (current_ == kCapabilities) capabilitiesKnown_ = true;
                lock.unlock();
                if (current_ == kCapabilities && !online_.exchange(true)) log_.Print(kLogRuntime, "UPS is online");
                failures_ = 0;
                if (!ChooseNext()) return true;
            } else if (kind == Reply::Alert) {
                lock.unlock();
                if (++failures_ > kMostAlerts) {
                    log_.Rejected("Too many Alert Messages");
                    GoOffline();
                    return true;
                }
                current_ = kStatus;
            } else {
                lock.unlock();
                if (!reply->empty()) log_.Rejected("Invalid command \"%c\" response format", letter);
                if (!RetryAfterFailure()) return true;
            }
        }
    }

    // The reply, empty for none; nothing when the thread is to stop.
    std::optional<std::string> Ask(char letter) {
        const IoStatus written = port_.Write(AsBytes(std::string_view{&letter, 1}));
        if (written == IoStatus::Stopped) return std::nullopt;
        if (written != IoStatus::Ok) return std::string{};
        std::array<std::byte, kReplySize> buffer{};
        const IoResult read = port_.ReadAnswer(buffer);
        if (read.status == IoStatus::Stopped) return std::nullopt;
        return std::string{AsText(std::span{buffer}.first(read.Ok() ? read.count : 0))};
    }

    // Moves on to the next command that the UPS can answer; false when the pass is over.
    bool ChooseNext() {
        for (;;) {
            if (next_ == current_) ++next_;
            if (next_ >= kSerialCommands) {
                next_ = kStatus;
                return false;
            }
            current_ = next_;
            const UpsQuality value = kSerialTable[current_].quality;
            if (value == UpsQuality{} || supported_.Has(value)) return true;
        }
    }

    // True while the same command is to be sent again; false when the UPS is given up, which ends the pass.
    bool RetryAfterFailure() {
        if (++failures_ < port_.Options().retryCount) {
            const std::scoped_lock lock{mutex_};
            data_.quality.Clear(kSerialTable[current_].quality);
            return true;
        }
        GoOffline();
        return false;
    }

    void GoOffline() {
        {
            const std::scoped_lock lock{mutex_};
            data_.quality = {};
            capabilitiesKnown_ = false;
        }
        current_ = next_ = failures_ = 0;
        if (online_.exchange(false)) log_.Print(kLogRuntime, "UPS is offline");
    }

    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    Worker worker_;
    SerialPort port_;

    std::mutex mutex_;
    ApcLineData data_{};
    FlagSet<UpsQuality> supported_;
    bool capabilitiesKnown_ = false;

    // The thread's own.
    int current_ = 0;
    int next_ = 0;
    int failures_ = 0;
    std::atomic<bool> online_ = false;
};

}  // namespace

std::shared_ptr<UpsLine> MakeSerialLine(std::string_view name, const ApcLineOptions& options) {
    return std::make_shared<SerialLine>(name, options);
}

}  // namespace velmora::apc
