// The way of a value between a device and a point: calibration, scaling, range and gradient checks, validity.
// Nothing is locked: a PointIOData and the run-time record of its point belong to one task.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/records/device.h"
#include "core/records/point.h"
#include "platform/os/export.h"

namespace velmora {

struct ConversionCoefficients {
    double ka = 0;
    double kb = 0;
    double kc = 0;
};

// What an I/O task keeps for each point that it serves. The records it points at must outlive it.
struct PointIOData {
    const PointRecord* point = nullptr;
    const DeviceRecord* device = nullptr;
    ConversionCoefficients deviceCoefficients;
    ConversionCoefficients pointCoefficients;
    double scale = 0;
    double offset = 0;
    bool scales = false;
    bool checksRange = false;
    bool checksGradient = false;
    bool hasPrevious = false;  // false after a gap in the input, which suspends the gradient check
    double previousValue = 0;
    std::uint32_t previousClock = 0;
};

// Results of the two Put functions; they give -1 for a PointIOData that was never prepared.
constexpr int kPointIgnored = 0;
constexpr int kPointUpdated = 1;    // only the status, or only the value of a masked point
constexpr int kPointEvaluated = 2;  // the value was stored and checked

// `cpuA` is the segment header's nodeCpu. Any direction but Input means output.
VELMORA_API void ShmInitPointIOData(bool cpuA, const PointRecord& point, const PointRuntime* runtime,
                                    const DeviceRecord& device, IoType direction, PointIOData& io);

// Stores a raw value, or only the fault if `errors` has one of kIoFaults. The caller sets the record's time.
VELMORA_API int ShmPutPointIOValue(PointRuntime& runtime, PointIOData& io, double raw, PointStatusWord errors = {});

// Replaces the point's I/O fault; none in `errors` makes it good again.
VELMORA_API int ShmPutPointIOStatus(PointRuntime& runtime, PointIOData& io, PointStatusWord errors);

// Gives the raw value for the device. 1 when it must be sent, 0 when it has not changed, -1 when unprepared.
VELMORA_API int ShmGetPointIOValue(const PointRuntime& runtime, PointIOData& io, double& raw);

// Notes the calling process as the keeper of the point, as both Put calls do. A task that writes the run-time record
// without them calls it for every point that it keeps, so that its points do not outlive it as good.
VELMORA_API void ShmKeepPoint(PointRuntime& runtime);

// What the points of a task that died or hung carry until a live task keeps them again.
constexpr PointStatusWord kLostKeeperMark = PointStatus::ConfigError | PointStatus::Invalid;

// Keeps a point whose value a program computes, which no conversion renews the status of: its first value from this
// process takes off the mark of one awaited, and, taken back from a task that died, that death's mark.
VELMORA_API void ShmKeepComputedPoint(PointRuntime& runtime);

// Marks a point that a program of this process is to compute, and has not yet, as awaited (Init), unless it is
// simulated or masked: until the program's first value it shows what was there before, which nothing renews.
VELMORA_API void ShmAwaitComputedPoint(PointRuntime& runtime);

// Takes the mark of one awaited off a point that has never had a value, for a program task none of whose programs
// computes it: the administrator marks every such point of a node that runs programs as it loads it.
VELMORA_API void ShmForgoComputedPoint(PointRuntime& runtime);

// Notes that no live task keeps the point any more, as a task does for the points that it marks at its stop: what its
// keeper put into HISTORY before it ended brings its values but no longer changes the status. Release first and mark
// then: a relay of HISTORY that meets the release takes back its status, unless that status carries the configuration
// or network error of an end itself.
VELMORA_API void ShmReleasePoint(PointRuntime& runtime);

// Releases the point and gives it the configuration error of its keeper's stop, unless it is simulated or masked.
VELMORA_API void ShmStopPoint(const PointRecord& point, PointRuntime& runtime);

// Passes on to the point what its keeper put into HISTORY: the value always, the status only while no release has
// been noted, and of that status not the bits of `kept`, which the point keeps as they are, nor the value bit of a
// packed BOOL. It takes no lock; a keeper that marks the point meanwhile keeps its mark.
VELMORA_API void ShmRelayPoint(PointRuntime& live, const PointRuntime& received, PointStatusWord kept = {});

struct ReleasedPoint {
    std::size_t index = 0;
    std::uint32_t before = 0;  // its status words before and after the mark
    std::uint32_t marked = 0;
};

// Gives every point whose keeper is this process ID the configuration error that the keeper would have given it at
// its stop, as invalid, and kReleasedKeeper as its keeper. A point that another process has taken meanwhile keeps
// its status. Returns the number of points; 0 for an ID that is not positive.
// Each marked point goes into `marked`, when given, with the status it had before.
VELMORA_API int ShmReleaseKeptPoints(std::span<const PointRecord> points, std::span<PointRuntime> runtimes,
                                     std::int32_t keeper, std::vector<ReleasedPoint>* marked = nullptr);

// Gives a keeper that was only late back what its release marked and nothing has renewed since: the point is its
// own again with the status it had. A point that another process has taken, or whose status has changed, stays so.
VELMORA_API void ShmRetakeReleasedPoints(std::span<PointRuntime> runtimes, std::int32_t keeper,
                                         std::span<const ReleasedPoint> marked);

// Gives every point that takes its values through HISTORY the mark of a lost keeper, while nothing relays them; the
// next relay brings its own status. Returns the number of points that were not marked yet.
VELMORA_API int ShmMarkRelayedPoints(std::span<const PointRecord> points, std::span<PointRuntime> runtimes);

// Sets or clears PointStatus::Invalid by the point's faults and its rules.
VELMORA_API void ShmUpdateStatFalse(const PointRecord& point, PointRuntime& runtime);

// The releases and the relay call `meeting`, when one is set, wherever another process may come between two of their
// steps on a point's shared words, so that a test can run another's whole step at each such place in turn. The runtime
// sets none.
using PointMeeting = void (*)();
VELMORA_API void SetPointMeeting(PointMeeting meeting);

}  // namespace velmora
