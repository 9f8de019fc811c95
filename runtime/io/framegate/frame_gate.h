// The FT3 data server: feeds every change of the served points into the driver's images, answers requests for single
// points, and makes control commands of the master's. Those two arrive on the driver's threads and name any point.
#pragma once

#include <atomic>

#include "drivers/field/frameslave/frameslave.h"
#include "runtime/io/frame/line_set.h"
#include "runtime/io/frame/server_frame.h"

namespace velmora::ft3 {

// A port with a slave address, which stands in the place of the line's type.
struct SlavePort : IoLine<FrameslaveLineOptions> {
    int Address() const { return type; }

    ByDataClass<std::vector<int>> pointsOfClass;
    std::vector<std::int8_t> classOfPoint;  // 0 for one that is not served
    std::vector<int> parameterOfPoint;

    // This turn's changes.
    std::vector<FrameslavePointUpdate> updates;
    std::vector<std::int8_t> updateClasses;
};

struct SlaveDriver {
    using Line = SlavePort;
    static constexpr LineWording kWording{.lineOpened = "Line %s is opened, slave address %d\n",
                                          .lineKept = "Line %s already opened, slave address %d\n"};

    static constexpr auto SetLineOptions = FrameslaveSetLineOptions;
    static constexpr auto DeleteLine = FrameslaveDeleteLine;

    // The driver serves one address on a port, so a second one fails.
    static int CreateLine(int admId, int address, std::string_view name, const FrameslaveLineOptions& options);
};

class FrameGate : public ServerFrame {
public:
    explicit FrameGate(const TaskFrame& frame);
    ~FrameGate() override;

    bool Registered() override;
    void Work(int entry) override;

private:
    struct Settings {
        ByDataClass<std::int32_t> bufferSizes{};
        bool useParamNo = false;

        friend bool operator==(const Settings&, const Settings&) = default;
    };

    struct Item {
        SlavePort* port = nullptr;
        int pointNo = 0;
        int classNumber = 0;
        int parameter = 0;
    };

    bool ReadOptions(DeviceOptions options) override;
    void Rebuild() override;
    void Reconcile() override;
    Item Resolve(DeviceChain& chain);
    bool CheckNumbers(const DeviceChain& chain, int pointNo) const;
    SlavePort& AddPort(const DeviceRecord& row, int address);

    bool IsPublished(int pointNo) const;
    int ReadPoint(int pointNo, FrameslavePointUpdate& record);
    int Obey(const FrameslaveTuCommand& command);

    const ChainMatcher chains_;
    LineSet<SlaveDriver> lines_;
    Settings settings_;
    std::atomic<int> publishedLevel_ = std::numeric_limits<int>::max();  // InfoLevel, for the driver's threads
    int outputCount_ = 0;
    int ignoredCount_ = 0;
};

}  // namespace velmora::ft3
