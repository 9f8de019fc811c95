// The shared port image of a line: its names, creation, opening and resets, and the work lock that tells whether a
// live process polls the image. Everything that changes the image runs under the image's mutex.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "drivers/devices/kmunit/kmunit.h"
#include "drivers/devices/kmunit/port_names.h"
#include "platform/os/descriptor.h"

namespace velmora::kmunit {

// "kmunit_<port>" in the runtime's name space, every '\' and '/' an '_', at most 280 characters.
std::string PortObjectName(int administrator, std::string_view port);

// Creates or opens the image and its mutex, leaving what is in it.
int AttachPort(int administrator, std::string_view port, KmunitPortHandle& handle);
// Initialises the image for the line that is to work it.
void ClaimImage(KmunitPortHandle& handle, int line, int administrator);
int CreatePort(int administrator, std::string_view port, int line, KmunitPortHandle& handle);
int OpenPort(int administrator, std::string_view port, KmunitPortHandle& handle);

void ResetDevice(KmunitDeviceRecord& device, int index);
// The image as no line works it: header, user counts and all unit records.
void ResetImage(KmunitPortImage& image);

// Held by the one process that polls an image, and gone with it, however it ends.
class WorkLock {
public:
    // Empty when a live holder has it.
    static std::optional<WorkLock> Take(int administrator, std::string_view port);
    // Whether somebody holds the lock of this image now.
    static bool IsHeld(int administrator, std::string_view port);

private:
    explicit WorkLock(Descriptor file) : file_{std::move(file)} {}

    Descriptor file_;
};

}  // namespace velmora::kmunit
