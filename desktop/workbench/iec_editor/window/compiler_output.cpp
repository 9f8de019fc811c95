#include "desktop/workbench/iec_editor/window/compiler_output.h"

#include <memory>

#include "desktop/workbench/iec_editor/window/notify_codes.h"

namespace velmora {

void TIecMessageSource::Show() {
    NotifyUnits(this, nullptr, UnitNotifyCode::ShowCompilerMessage);
}

TCompilerMessageCounts WriteCompilerMessages(std::string_view linePrefix) {
    TCompilerMessageCounts counts;
    for (const TCompileMessage& message : GetCompilerMessages()) {
        switch (message.kind) {
            case TCompileMessageKind::Hint: ++counts.hints; break;
            case TCompileMessageKind::Warning: ++counts.warnings; break;
            case TCompileMessageKind::Error: ++counts.errors; break;
        }
        if (!message.hasPosition) {
            // Nothing to lead to: a plain line.
            OutputAdd(CompilerMessageToStr(message, linePrefix));
        } else if (message.sourceKind == TMessageSourceKind::St || message.sourceKind == TMessageSourceKind::Fbd) {
            OutputAddSource(CompilerMessageToStr(message, linePrefix), std::make_unique<TIecMessageSource>(message));
        }
    }
    return counts;
}

}  // namespace velmora
