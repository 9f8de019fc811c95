// One ISO 1745 line: its stations with their registers, the one pending command, and the thread that runs the command
// first and then polls. The lock guards stations and the command; it is never held during a transaction.
#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/common/line_loops.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/isolink/isolink.h"

namespace velmora::isolink {

inline constexpr int kStations = 100;

struct Register {
    IsolinkName name{};
    double value = 0;
    std::uint8_t flags = 0;
};

struct Station {
    int address = 0;
    int generation = 0;  // counts the changes of the register set
    bool online = false;
    std::vector<Register> registers;
};

class IsolinkLine final : private PolledLine {
public:
    IsolinkLine(std::string_view port, const SerialLineOptions& options);
    ~IsolinkLine() { Stop(); }

    void Stop();
    const std::string& Name() const { return log_.Name(); }
    void SetOptions(const SerialLineOptions& options);
    int State() const { return worker_.LineState(port_.IsOpen()); }
    int Enable(bool enabled);

    int CreateDevice(int address);
    int DeleteDevice(int address);
    int DeviceState(int address) const;
    int SetRegs(int address, std::span<const IsolinkName> names);
    int GetDeviceData(int address, std::span<const IsolinkName> names, std::span<double> values,
                      std::span<std::uint8_t> flags) const;
    int SendCommand(std::span<const std::byte> request, const IsolinkCommand& command);
    int CommandState(int id) const;
    int CancelCommand(int id);

private:
    struct Pending {
        int id = 0;
        std::string request;
        IsolinkCommand command;
        bool done = false;
    };

    void TakeNewOptions() override;
    void Open() override;
    bool IsOpen() const override { return port_.IsOpen(); }
    bool RunPass() override;
    int ScanDelay() const override { return port_.Options().scanDelay; }

    // -4 when stopped, 0 without an answer, 1 for ACK or NAK, else the answer's length. `answer` keeps the last bytes
    // read, also those of a rejected answer.
    int Transact(const std::string& request, std::string& answer);
    // False when stopped.
    bool RunCommand();
    bool Poll(int address, std::size_t& next);
    void ClosePort();
    void Complete(Pending& pending, const std::string& answer, int result);
    void MarkOffline(Station& station);

    LineLog log_;
    SharedOptions<SerialLineOptions> options_;
    Worker worker_;
    SerialPort port_;
    std::atomic<bool> enabled_ = true;

    mutable std::mutex mutex_;
    std::condition_variable completed_;
    std::array<std::shared_ptr<Station>, kStations> stations_{};
    std::shared_ptr<Pending> pending_;
    int lastId_ = 0;
};

}  // namespace velmora::isolink
