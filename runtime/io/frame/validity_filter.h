// Decides from one poll result a cycle whether a device's data may be used. A device starts invalid, is valid from its
// first good poll, and stays so through as many failed cycles in a row as its OfflineFilter option allows.
#pragma once

#include <string_view>

#include "runtime/io/frame/device_options.h"

namespace velmora {

// How the journal names a device: "<line>: <format with the address> data is valid". The format may leave it out.
struct DeviceName {
    std::string_view line;
    std::string_view format = "Device %d";
    int address = 0;
};

enum class Validity {
    Gained,     // a good poll of a device that was not valid
    Held,       // any other good poll
    Tolerated,  // a failed poll; the last data stay in use
    Lost,       // a failed poll beyond the tolerance, the first and every later one
};

class ValidityFilter {
public:
    static constexpr int kDefaultTolerance = 3;

    void Configure(DeviceOptions options) { tolerance_ = options.Integer("OfflineFilter", kDefaultTolerance); }

    Validity Take(bool goodPoll, const DeviceName& name);

    // Across a rebuild, which may change the tolerance. After the second, the next good poll is journaled anew.
    void Continue(const ValidityFilter& old);
    void ContinueCountdown(const ValidityFilter& old) { countdown_ = old.countdown_; }

    bool Valid() const { return valid_; }
    int Tolerance() const { return tolerance_; }
    std::string_view StateText() const { return valid_ ? "ONLINE" : "OFFLINE"; }

private:
    int tolerance_ = kDefaultTolerance;
    int countdown_ = 0;
    bool valid_ = false;
};

}  // namespace velmora
