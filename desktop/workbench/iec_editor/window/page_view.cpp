#include "desktop/workbench/iec_editor/window/page_view.h"

namespace velmora {
namespace {

TStViewFactory& StFactory() {
    static TStViewFactory factory;
    return factory;
}

TFbdViewFactory& FbdFactory() {
    static TFbdViewFactory factory;
    return factory;
}

}  // namespace

void SetStViewFactory(TStViewFactory factory) {
    StFactory() = std::move(factory);
}

const TStViewFactory& StViewFactory() {
    return StFactory();
}

void SetFbdViewFactory(TFbdViewFactory factory) {
    FbdFactory() = std::move(factory);
}

const TFbdViewFactory& FbdViewFactory() {
    return FbdFactory();
}

}  // namespace velmora
