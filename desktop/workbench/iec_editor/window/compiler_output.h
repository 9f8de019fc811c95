// The compiler's messages in the workbench's output pane: one line each, with a source that takes the user to the
// message's place through unit notification 100, which the active editor window answers.
#pragma once

#include <string_view>

#include "desktop/iec/model/language/messages.h"
#include "desktop/workbench/shell/output_pane.h"
#include "platform/base/object.h"

namespace velmora {

class TIecMessageSource : public TObject, public TOutputSource {
public:
    explicit TIecMessageSource(TCompileMessage message) : message_{std::move(message)} {}
    const TCompileMessage& Message() const { return message_; }
    void Show() override;

private:
    TCompileMessage message_;
};

struct TCompilerMessageCounts {
    int errors = 0;
    int warnings = 0;
    int hints = 0;
};

// Counts every message of the compiler's list and writes its line after the prefix: a message without a place as a
// plain line, one with a place in a text or a diagram with its source; one placed elsewhere gets no line.
TCompilerMessageCounts WriteCompilerMessages(std::string_view linePrefix);

}  // namespace velmora
