// A line of the controlled station as the exports see it, whichever its kind.
// Any thread may call it. Its threads run from its making until Stop.
#pragma once

#include <memory>

#include "drivers/field/iecslave/served_device.h"

namespace velmora::iec60870 {

inline constexpr std::string_view kStationVersion = "4.0.27.4";

struct StationLineSetup {
    int index;
    IecLineType type;
    std::string_view name;
    const IecLineOptions& options;
    const StationProcedures& procedures;
};

class StationLine {
public:
    explicit StationLine(const StationLineSetup& setup) : type_{setup.type}, name_{setup.name} {}
    virtual ~StationLine() = default;

    IecLineType Type() const { return type_; }
    const std::string& Name() const { return name_; }

    virtual void Stop() = 0;
    virtual int State() const = 0;
    virtual std::string ConnectionName(int /*connection*/) const { return name_; }
    virtual void SetOptions(const IecLineOptions& options) = 0;

    virtual bool AddDevice(int address) = 0;  // false when it exists
    virtual void DeleteDevice(int address) = 0;
    virtual void AnnounceNewData() = 0;

private:
    const IecLineType type_;
    const std::string name_;
};

std::shared_ptr<StationLine> StartSerialStation(const StationLineSetup& setup);
std::shared_ptr<StationLine> StartTcpStation(const StationLineSetup& setup);

}  // namespace velmora::iec60870
