// What one declaration check has found. It passes each finding to the compiler's messages at once.
// Private to the checks.
#pragma once

#include <string_view>

#include "desktop/iec/model/language/messages.h"
#include "platform/base/format.h"

namespace velmora {

class Findings {
public:
    template <class... Args>
    void Error(std::string_view pattern, const Args&... args) {
        AddErrorMessage(Format(pattern, args...));
        hasError_ = true;
    }

    template <class... Args>
    void Warning(std::string_view pattern, const Args&... args) const {
        AddWarningMessage(Format(pattern, args...));
    }

    bool HasError() const { return hasError_; }

private:
    bool hasError_ = false;
};

}  // namespace velmora
