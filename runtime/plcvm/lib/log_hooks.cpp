#include "runtime/plcvm/lib/log_hooks.h"

namespace velmora {
namespace {

// The library's reference on the log context. Until a host sets its own level, every message is written.
struct LogReference {
    static constexpr int kEveryMessage = 100;

    LogReference() { LogInit(kEveryMessage, LogFormat::TextOnly); }
    ~LogReference() { LogDone(); }
};

const LogReference logReference;

}  // namespace

LogContext* VmSetLogContext(LogContext* context) {
    return LogSetContext(context);
}

int VmSetLogProc(const LogTextCallback& procedure) {
    return LogSetDevice(LogDeviceType::TextCallback, procedure);
}

int VmGetLogLevel() {
    return LogGetLevel();
}

int VmSetLogLevel(int level) {
    return LogSetLevel(level);
}

}  // namespace velmora
