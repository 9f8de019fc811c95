// Controls that record what happens to them.
// Every test of this folder builds its trees from them.
#pragma once

#include <gmock/gmock.h>

#include "platform/controls/stock/panel.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {

template <class Base>
class Probe : public Base {
public:
    std::string log;
    int paints = 0;
    bool hollow = false;
    std::function<void(TCanvas&)> onPaint;

    bool AcceptsMouseAt(TPoint point) override { return !hollow || !this->ClientRect().Inflated(-4).Contains(point); }

protected:
    void Paint(TCanvas& canvas) override {
        ++paints;
        if (onPaint) onPaint(canvas);
    }
    void MouseDown(const TMouseEvent& event) override {
        log += event.IsDouble() ? "Down2 " : "Down ";
        Base::MouseDown(event);
    }
    void MouseUp(const TMouseEvent& event) override { log += event.IsDouble() ? "Up2 " : "Up "; }
    void CaptureLost() override { log += "Lost "; }
    bool DialogChar(char character) override {
        log += character;
        return true;
    }
};

using Shape = Probe<TGraphicControl>;
using Window = Probe<TCustomControl>;

class UiTest : public testing::Test, public UiTestBed {
protected:
    UiTest() { root->SetSize({300, 200}); }

    template <class T>
    T* Add(const TRect& bounds, TWinControl* parent = nullptr) {
        T* const child = New<T>(root.Get());
        child->SetBounds(bounds);
        child->SetParent(parent != nullptr ? parent : root.Get());
        return child;
    }

    Owned<TCustomPanel> root = NewOwned<TCustomPanel>();
};

}  // namespace velmora
