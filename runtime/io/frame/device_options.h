// The OPTIONS text of a device or a task, and the keys that every serial line shares.
// A DeviceOptions only refers to the text. A value that is absent or malformed gives the default.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/records/device.h"
#include "core/text/ini.h"
#include "drivers/common/serial_options.h"

namespace velmora {

class DeviceOptions {
public:
    explicit DeviceOptions(std::string_view text) : text_{text} {}
    explicit DeviceOptions(const DeviceRecord& device) : text_{device.options.View()} {}

    int Integer(std::string_view key, int otherwise = 0) const {
        return IniReadInteger(text_, kIniNoSection, key, otherwise);
    }
    bool Flag(std::string_view key, bool otherwise = false) const { return Integer(key, otherwise ? 1 : 0) != 0; }
    double Real(std::string_view key, double otherwise = 0) const {
        return IniReadFloat(text_, kIniNoSection, key, otherwise);
    }
    char Character(std::string_view key, char otherwise = '\0') const {
        return static_cast<char>(IniReadChar(text_, kIniNoSection, key, otherwise));
    }
    std::string Text(std::string_view key, std::string_view otherwise = {}) const {
        return IniReadString(text_, kIniNoSection, key, otherwise);
    }

private:
    std::string_view text_;
};

// What was made of a row that many chains pass through, so that its options are parsed once. Clear it for each rebuild.
template <class Parsed>
class RowCache {
public:
    template <class Parser>
    const Parsed& Of(const DeviceRecord& row, Parser parse) {
        auto found = parsed_.find(&row);
        if (found == parsed_.end()) found = parsed_.emplace(&row, parse(row)).first;
        return found->second;
    }

    void Clear() { parsed_.clear(); }

private:
    std::unordered_map<const DeviceRecord*, Parsed> parsed_;
};

// BaudRate, DataBits or ByteSize, Parity, StopBits, the two time-outs, RetryCount and ScanDelay. What stays 0 is left
// to the driver's CheckLineOptions.
SerialLineOptions ReadSerialOptions(DeviceOptions options, const SerialLineOptions& defaults = {});

// "9600/8-N-1"
std::string SerialFormatText(const SerialLineOptions& options);

// Lines of a configuration dump: the format with both time-outs; the retry count with the scan delay.
void DumpPortOptions(const SerialLineOptions& options);
void DumpPollOptions(const SerialLineOptions& options);

}  // namespace velmora
