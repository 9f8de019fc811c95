// The meter password of an electricity meter probe: a setting that starts at the meter's factory password and that
// "P" changes. It is never printed.
#pragma once

#include <string>

#include "tools/probes/frame/console.h"
#include "tools/probes/frame/menu.h"

namespace velmora::probe {

class MeterPassword {
public:
    MeterPassword(std::string_view factory, int longest) : value_{factory}, longest_{longest} {}

    const std::string& Value() const { return value_; }

    Command Change() {
        return {'P', "Change meter password", [this] {
                    value_ = AskHidden("meter password", value_, longest_ + 1).substr(0, longest_);
                    Print("Meter password changed\n");
                }};
    }

private:
    std::string value_;
    int longest_;
};

}  // namespace velmora::probe
