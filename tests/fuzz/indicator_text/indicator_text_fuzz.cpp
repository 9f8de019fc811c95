// Any text is refused as a scheme or read into one with bar and dial indicators and value views, in design and run
// mode; the elements then lay out their scales at other zooms, follow a value, paint and are stored again.
#include <cstdint>
#include <functional>
#include <string_view>

#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/indicator_element.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/graphics/canvas.h"

using namespace velmora;

namespace {

void Exercise(TScheme& scheme) {
    scheme.OnRuntimeRequest = [](TCustomScheme&, TRuntimeRequest& request) {
        return request.code != TRuntimeRequestCode::RT_FIND_POINT;
    };
    if (IsRunTime()) {
        scheme.PrepareRunTime();
        scheme.Refresh();
    }
    TBitmap picture{96, 96};
    for (const double scale : {1.0, 1.5, 0.25}) {
        scheme.SetScale(scale);
        for (TComponent* const owned : TComponentList{scheme.Components()}) {
            if (auto* const indicator = dynamic_cast<TMsCustomIndicatorElement*>(owned)) {
                indicator->SetPosition(indicator->Min() + (indicator->Max() - indicator->Min()) * scale);
            }
        }
        TBitmapCanvas canvas{picture};
        scheme.SetBounds({0, 0, 96, 96});
        scheme.PaintTo(canvas);
    }
    scheme.SetScale(1);
    TextToScheme(SchemeToText(scheme));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (RegisterIndicatorClasses(), true);
    (void)registered;
    const std::string_view text{reinterpret_cast<const char*>(data), size};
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
