// What the probes of polling drivers share: the table of added devices, prompts that remember their answer,
// the way polled values are printed, and the loop that tracks one of them.
#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "core/time/date_time.h"
#include "tools/probes/frame/console.h"

namespace velmora::probe {

// Offers the last answer again, or `start` where that one does not fit the range.
class RememberedNumber {
public:
    explicit RememberedNumber(int start) : start_{start}, last_{start} {}

    // "Enter <what> (<low>..<high>) [<offered>]: ". An answer outside the range ends the command.
    int Ask(std::string_view what, int low, int high);
    void Remember(int value) { last_ = value; }

private:
    int start_;
    int last_;
};

// The driver's handles of the devices by their addresses.
class DeviceTable {
public:
    // `handle` is what the driver's CreateDevice has just returned.
    void Add(int address, int handle);
    void Delete(int address, const std::function<void(int handle)>& deleteDevice);

    // These end the command when the address has no device, or already has one.
    int HandleOf(int address) const;
    void RequireAbsent(int address) const;

private:
    std::map<int, int> handles_;
};

// One line of a data print.
void PrintValue(std::string_view label, int width, std::string_view value, bool good);
// For devices that give a year of two digits.
std::string DeviceTimeText(DtRecord time);

// Shows `read()` in place, with pauses, until ESC is pressed.
void Track(std::string_view what, std::chrono::milliseconds pause, const std::function<std::string()>& read,
           std::string_view farewell = "\rTracking canceled\n");

}  // namespace velmora::probe
