// The way into the compiler: a program of the language model goes in; messages (language/messages.h) and an image
// for the virtual machine come out. One compilation at a time, on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/iec/model/units/container.h"
#include "platform/os/bytes.h"

namespace velmora {

class TCompileObserver;
class TProgram;

enum class TCompileMode { CheckOnly = 0, Debug = 1, Runtime = 2 };

// A failure always lists an error; a success may list one too.
enum class TCompileResult { Success = 0, Failure = 1, Cancelled = 2 };

// Each may be left empty.
struct TCompileEvents {
    TPointFieldTest onCheckPointField{};
    std::function<std::string(std::int32_t pointId)> onGetPointName{};
    std::function<void()> onProcessMessages{};  // between phases, to keep a window alive
    TCompileObserver* observer = nullptr;
};

// The image changes on success only. No program is a success, and leaves the messages alone.
TCompileResult CompileUnit(TProgram* program, TCompileMode mode, Bytes& image, const TCompileEvents& events = {});

TCompileResult CheckUnitSyntax(TProgram* program, const TCompileEvents& events = {});
TCompileResult CompileUnitForDebug(TProgram* program, Bytes& image, const TCompileEvents& events = {});
// Without the debugger's blocks.
TCompileResult CompileUnitForRuntime(TProgram* program, Bytes& image, const TCompileEvents& events = {});

// Stops the compilation that is running, at its next phase. Every compilation begins by clearing it.
void SetCompileCancel(bool cancel);

}  // namespace velmora
