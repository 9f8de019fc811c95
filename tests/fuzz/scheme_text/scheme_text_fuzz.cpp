// Any text is refused as a scheme or read into one, in run mode too, which can then be prepared, described, remapped
// and stored again. The points that a stored text commands are read from it as the configuration check reads them.
#include <cstdint>
#include <string_view>

#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/point_commands.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"

using namespace velmora;

namespace {

void Exercise(TScheme& scheme) {
    scheme.OnRuntimeRequest = [](TCustomScheme&, TRuntimeRequest& request) {
        return request.code != TRuntimeRequestCode::RT_FIND_POINT;
    };
    TStringList lines;
    const std::function<void(TComponent&)> visit = [&](TComponent& component) {
        if (auto* const executor = dynamic_cast<TVelCustomEventExecutor*>(&component)) {
            executor->Prepare();
            executor->Execute();
            AddEventExecutorHint(lines, executor, true);
        }
        for (TComponent* const owned : TComponentList{component.Components()}) visit(*owned);
    };
    visit(scheme);
    if (IsRunTime()) {
        scheme.PrepareRunTime();
        scheme.Refresh();
        scheme.AnimateStep();
    }
    scheme.RemapPointIds(TStringList{"1=2"});
    scheme.FixupPendingNames();
    TextToScheme(SchemeToText(scheme));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (RegisterSchemeClasses(), true);
    (void)registered;
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    try {
        (void)SchemePointCommands(text);
    } catch (const Exception&) {
    }
    for (const TSchemeMode mode : {TSchemeMode::Design, TSchemeMode::Run}) {
        SetSchemeMode(mode);
        try {
            Owned<TScheme> scheme = TextToScheme(text);
            Exercise(*scheme);
        } catch (const Exception&) {
        }
    }
    return 0;
}
