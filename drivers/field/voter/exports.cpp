#include <memory>
#include <mutex>

#include "drivers/common/exceptions.h"
#include "drivers/common/line_table.h"
#include "drivers/field/voter/voter.h"
#include "drivers/field/voter/voter_line.h"

namespace velmora {

using namespace voter;

namespace {

constexpr int kSerialLine = 1;
constexpr int kOnlyHandle = 0;
constexpr SerialLineOptions kDefaults{.baudRate = 38400,
                                      .dataBits = 8,
                                      .parity = 'N',
                                      .stopBits = 1,
                                      .firstByteTimeout = 90,
                                      .lastByteTimeout = 10,
                                      .retryCount = 3};

std::mutex opening;
std::shared_ptr<VoterLine> theLine;

std::shared_ptr<VoterLine> Find(int handle) {
    const std::scoped_lock lock{opening};
    return handle == kOnlyHandle ? theLine : nullptr;
}

template <class Action>
int WithLine(int handle, Action action) {
    const std::shared_ptr<VoterLine> line = Find(handle);
    return line ? FailOnException([&] { return ResultOf(action, *line); }) : Fail(kEINVAL);
}

}  // namespace

int VoterOpen(int /*owner*/, int type, std::string_view port, const SerialLineOptions& options) {
    if (type != kSerialLine || port.empty()) return Fail(kEINVAL);
    port = CutLineName(port);
    return FailOnException([&] {
        const std::scoped_lock lock{opening};
        if (theLine) {
            if (theLine->Name() == port) {
                _winseterrno(kEEXIST);
                return kOnlyHandle;
            }
            return Fail(kENOMEM);
        }
        theLine = std::make_shared<VoterLine>(port, options);
        return kOnlyHandle;
    });
}

int VoterClose(int handle) {
    std::shared_ptr<VoterLine> line;
    {
        const std::scoped_lock lock{opening};
        if (handle != kOnlyHandle || !theLine) return Fail(kEINVAL);
        line = std::exchange(theLine, nullptr);
    }
    return 0;
}

int VoterCheckOptions(int /*unused*/, SerialLineOptions& options) {
    FillPortDefaults(options, kDefaults);
    DefaultUnlessPositive(options.retryCount, kDefaults.retryCount);
    return 0;
}

int VoterSetOptions(int handle, const SerialLineOptions& options) {
    return WithLine(handle, [&](VoterLine& line) { line.SetOptions(options); });
}

int VoterGetState(int handle) {
    return WithLine(handle, [](VoterLine& line) { return line.State(); });
}

int VoterWrite(int handle, std::int32_t collisions) {
    return WithLine(handle, [&](VoterLine& line) { line.SetCollisions(static_cast<std::uint8_t>(collisions)); });
}

int VoterRead(int handle, std::span<std::byte> buffer) {
    if (buffer.data() == nullptr) return Fail(kEINVAL);
    return WithLine(handle, [&](VoterLine& line) { return line.Read(buffer); });
}

int VoterCtrl(int handle, std::int32_t control) {
    return WithLine(handle, [&](VoterLine& line) { line.SetControl(static_cast<std::uint8_t>(control)); });
}

VELMORA_DEFINE_LOG_EXPORTS(Voter)

}  // namespace velmora
