// The NMEA task: one nmeadrv line per port, whose record each input turn copies and hands to the points of its
// talkers, sentences and satellites. Everything runs on the task's thread.
#pragma once

#include "drivers/field/nmea/nmea.h"
#include "runtime/io/frame/line_task.h"
#include "runtime/io/nmeaio/parameters.h"

namespace velmora::nmea {

struct NmeaLine : IoLine<NmeaLineOptions> {
    bool configured = false;
    ValidityFilter validity;
    NmeaLineData data{};

    // The copy of the record survives a reload; validity starts anew.
    void Inherit(const NmeaLine& old) {
        IoLine::Inherit(old);
        data = old.data;
    }
};

struct NmeaDriver {
    using Line = NmeaLine;
    static constexpr LineWording kWording{};

    static int CreateLine(int admId, int /*type*/, std::string_view name, const NmeaLineOptions& options) {
        return NmeaCreateLine(admId, name, options);
    }
    static constexpr auto SetLineOptions = NmeaSetLineOptions;
    static constexpr auto DeleteLine = NmeaDeleteLine;
    static constexpr auto GetLineState = NmeaGetLineState;
};

struct NmeaAddress {
    NmeaLine* line = nullptr;
    int talker = kNmeaGp;
    std::optional<Sentence> sentence;  // none: the talker itself
    int satellite = 0;                 // 0: none
    int parameter = 0;
};

class NmeaIo : public LineTask<NmeaDriver, NmeaAddress> {
public:
    explicit NmeaIo(const TaskFrame& frame);

    void Dump() override;

private:
    NmeaAddress Resolve(DeviceChain& chain) override;
    void Summarize() override;
    void IoReadCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;
};

}  // namespace velmora::nmea
