#include "tools/probes/frame/devices.h"

#include "core/format/formats.h"

namespace velmora::probe {

int RememberedNumber::Ask(std::string_view what, int low, int high) {
    const auto fits = [&] { return last_ >= low && last_ <= high; };
    last_ = probe::Ask(StrPrintf("%s (%d..%d)", what, low, high), fits() ? last_ : start_);
    if (!fits()) AbortCommand("%d is invalid %s\n", last_, what);
    return last_;
}

void DeviceTable::Add(int address, int handle) {
    if (handle < 0) handles_.erase(address);
    handles_[address] = Checked(handle, "Unable to add device. Error code %d\n");
    Print("Device %d is added\n", address);
}

void DeviceTable::Delete(int address, const std::function<void(int)>& deleteDevice) {
    deleteDevice(HandleOf(address));
    handles_.erase(address);
    Print("Device %d is deleted\n", address);
}

int DeviceTable::HandleOf(int address) const {
    if (!handles_.contains(address)) AbortCommand("Device %d does not exists\n", address);
    return handles_.at(address);
}

void DeviceTable::RequireAbsent(int address) const {
    if (handles_.contains(address)) AbortCommand("Device %d already exists\n", address);
}

void PrintValue(std::string_view label, int width, std::string_view value, bool good) {
    Print("%-*s%s\t\t%s\n", width, label, value, good ? "GOOD" : "BAD");
}

std::string DeviceTimeText(DtRecord time) {
    time.year = DtTwoDigitToFourDigitYear(time.year);
    return DtDateTimeToStr(DtEncodeDateTime(time));
}

void Track(std::string_view what, std::chrono::milliseconds pause, const std::function<std::string()>& read,
           std::string_view farewell) {
    const Keyboard keyboard;
    Print("Tracking %s, press ESC to cancel...\n", what);
    try {
        do {
            Print("\r%s          ", read());
        } while (!keyboard.EscapePressed(pause));
    } catch (const CommandAborted&) {
        // The failed driver call has printed its message.
    }
    Write(farewell);
}

}  // namespace velmora::probe
