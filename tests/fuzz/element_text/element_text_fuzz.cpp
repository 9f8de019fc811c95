// Any text is refused as a scheme or read into one with every kind of element, in design and run mode; the elements
// are then prepared twice, laid out at other zooms, painted, remapped and stored again.
#include <cstdint>
#include <string_view>

#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/view_classes.h"
#include "platform/base/string_list.h"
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
        scheme.PrepareRunTime();
        scheme.Refresh();
        scheme.AnimateStep();
    }
    TBitmap picture{96, 96};
    for (const double scale : {1.5, 0.25, 1.0}) {
        scheme.SetScale(scale);
        TBitmapCanvas canvas{picture};
        scheme.SetBounds({0, 0, 96, 96});
        scheme.PaintTo(canvas);
    }
    scheme.RemapPointIds(TStringList{"1=2"});
    TextToScheme(SchemeToText(scheme));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        RegisterControlClasses();
        RegisterShapeClasses();
        RegisterIndicatorClasses();
        RegisterTankClasses();
        RegisterRangeClasses();
        RegisterViewClasses();
        return true;
    }();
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
