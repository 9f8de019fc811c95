// The FT3 slave: one station on a serial port. Its task feeds point values into the line's image, from which the
// master's requests are answered, and gets the master's commands through two procedures.
// A failure gives -1 and sets the error code. Any thread may call any function.
#pragma once

#include <span>
#include <string_view>

#include "core/ipc/ipc.h"
#include "core/records/direct_command.h"
#include "core/records/point.h"
#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

inline constexpr int kFrameslaveSerialLine = 1;
inline constexpr int kFrameslaveClasses = 3;

// Indexed by the class less one.
template <class T>
using ByDataClass = std::array<T, kFrameslaveClasses>;

struct FrameslaveLineOptions {
    SerialLineOptions serial{};

    // These count only when the line is created.
    ByDataClass<std::int32_t> bufferSizes{};  // the changes that a class keeps; with 0, only last values
    std::int32_t capacity = 0;                // one more than the highest point number
};

struct [[gnu::packed]] FrameslavePointUpdate {
    std::int32_t pointNo = 0;
    PointRuntime point{};
};
static_assert(sizeof(FrameslavePointUpdate) == 32);

struct FrameslaveTuCommand {
    DirectCommandCode code{};
    int kind = 0;
    int parameter = 0;
    double value = 0;  // for SET TIME the UTC date-time
    std::uint32_t mask = 0;
};

// An image that is open; it closes with the record. Hold the mutex for every access.
struct FrameslaveMapping {
    NamedMutex mutex;
    IpcShmRecord section;
};

// Both run on the line's thread, and return kFrameslaveAccepted or refuse.
inline constexpr int kFrameslaveAccepted = 1;
using FrameslaveTUProc = int (*)(int line, const FrameslaveTuCommand& command, void* user);
using FrameslaveDAProc = int (*)(int line, int parameter, FrameslavePointUpdate* record, void* user);
// Asked on the line's thread before each request whether the task renews the image now; 0 when it does not, and the
// request is then left unanswered, so that the master finds the station lost rather than its values unchanged. With
// none set, it does.
using FrameslaveServingProc = int (*)(int line, void* user);

// `owner` is the administrator's ID. A port that has a line gives its index with EEXIST; a new line clears the code.
VELMORA_API int FrameslaveCreateLine(int owner, int type, std::string_view name, const FrameslaveLineOptions& options);
VELMORA_API void FrameslaveDeleteLine(int line);
VELMORA_API int FrameslaveCheckLineOptions(std::string_view name, FrameslaveLineOptions& options);
VELMORA_API int FrameslaveSetLineOptions(int line, const FrameslaveLineOptions& options);

// `points` lists class 1 first. `parameters` is indexed by point number. What the image has no room for is refused.
VELMORA_API int FrameslaveConfigDevice(int line, int address, std::span<const int> points,
                                       std::span<const int> parameters, int class1Count, int class2Count,
                                       int class3Count);
// One class, 1 to 3, for each record. It stops with EINVAL at a point that is not configured.
VELMORA_API int FrameslaveUpdateDevice(int line, std::span<const FrameslavePointUpdate> records,
                                       std::span<const std::int8_t> classes);

// Opens the image of a line, which may belong to another process. EACCES for a section that is no such image.
VELMORA_API int FrameslaveOpenDevice(int owner, int type, std::string_view name, int unused,
                                     FrameslaveMapping& mapping);

VELMORA_API FrameslaveTUProc FrameslaveSetTUProc(FrameslaveTUProc procedure, void* user);
VELMORA_API FrameslaveDAProc FrameslaveSetDAProc(FrameslaveDAProc procedure, void* user);
VELMORA_API FrameslaveServingProc FrameslaveSetServingProc(FrameslaveServingProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Frameslave);

}  // namespace velmora
