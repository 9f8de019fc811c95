// The log device of the terminal: UTF-8 on standard output, and single keys from standard input.
// Private to the log; others create it by its type.
#pragma once

#include "core/log/device.h"

namespace velmora {

class ConsoleDevice : public LogDevice {
public:
    ConsoleDevice() : LogDevice{LogDeviceType::Console} {}

    int Print(const LogMessage& message) override;
    int KeyPressed() override;
    int GetChar() override;
    int PutChar(int character) override;
    int Flush() override;
};

}  // namespace velmora
