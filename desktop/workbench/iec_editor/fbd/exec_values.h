// What a diagram shows while its program is debugged: the marks of the current element and of the elements without
// code, and small value boxes beside variables, named constants and the outputs of calls with the values of the
// last stop, a value that changed since the stop before drawn bold. The page of a diagram owns one display; the
// boxes lie on the diagram but belong to the display, are never stored and live only while debugging.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/designer/elements/element_roots.h"
#include "desktop/iec/compiler/core/exec_info.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"

namespace velmora {

class TIecPinnedElement;

class TExecElementValue : public TCustomVelExecValue {
    VELMORA_CLASS(TExecElementValue, TCustomVelExecValue)

    static constexpr int kMargin = 2;  // unscaled

    TExecElementValue();

    TIecPinnedElement* Element() const { return element_; }
    FbdElementKind Kind() const { return kind_; }
    int Pin() const { return pin_; }
    void SetElement(TIecPinnedElement& element, FbdElementKind kind, int pin);
    int valueIndex = -1;
    bool opaque = true;
    bool Changed() const { return changed_; }
    bool OnTop() const { return onTop_; }
    void SetOnTop(bool onTop);
    double Scale() const { return scale_; }

    // Bold from the second text on when it differs from the shown one.
    void ShowValue(std::string_view text);
    // Beside a variable or constant, on the output line of a call.
    void Layout(int fontHeight, double scale);
    void Setup(bool opaque, TColor color, bool onTop);

protected:
    void Paint(TCanvas& canvas) override;
    void Click() override { SetOnTop(!onTop_); }

private:
    TFontData BoxFont(int fontHeight) const;

    Ref<TIecPinnedElement> element_;
    FbdElementKind kind_ = FbdElementKind::None;
    int pin_ = 0;
    bool onTop_ = true;
    bool changed_ = false;
    bool firstValue_ = true;
    int fontHeight_ = 0;
    double scale_ = 1.0;
};

class TFbdDebugDisplay {
public:
    explicit TFbdDebugDisplay(TFbdContainer& diagram);
    ~TFbdDebugDisplay();
    TFbdDebugDisplay(const TFbdDebugDisplay&) = delete;
    TFbdDebugDisplay& operator=(const TFbdDebugDisplay&) = delete;

    TFbdContainer& Diagram() const { return diagram_; }
    // While debugging; without it every box shows "?".
    void SetDebugger(const TDebugger* debugger);
    const TDebugger* Debugger() const { return debugger_; }
    // The entries of the diagram's unit, keyed by execution number. Binding anew frees the boxes and sets the marks.
    void SetExecInfo(TExecInfo* info);
    TExecInfo* ExecInfo() const { return info_; }
    // The data of a stop: the global segment, and the current frame's when it is the diagram's unit that runs.
    // Null for none.
    void SetValueData(const TDebugSegment* global, const TDebugSegment* local);
    // The data of the debugger's present stop, the local frame only while the diagram's own unit runs. Once a stop:
    // a second refresh would take the bold marks of the values that changed.
    void ShowStop();
    // The debugger's global segment and no frame: for a stop that no diagram shows.
    void ShowGlobalOnly();
    void Rescale();
    void Refresh();
    // The element of that number becomes current; a negative number clears the current and no-code marks.
    TIecExecElement* MarkCurrentByIndex(int index);
    void SetBreakPointAt(int index, bool on);
    // The user set or cleared an element's breakpoint: the entry of its number follows.
    std::function<void(TExecInfo& info, int entry)> OnBreakPointChanged;

    const std::vector<Owned<TExecElementValue>>& GlobalBoxes() const { return sets_[kGlobal].boxes; }
    const std::vector<Owned<TExecElementValue>>& LocalBoxes() const { return sets_[kLocal].boxes; }

private:
    enum { kGlobal = 0, kLocal = 1 };
    struct BoxSet {
        std::vector<Owned<TExecElementValue>> boxes;
        TDebugSegment data{};
        bool bound = false;
    };

    void FreeBoxes(BoxSet& set);
    void Build(int list);
    void Bind(BoxSet& set);
    void RefreshSet(BoxSet& set);
    void ShowSet(BoxSet& set, bool show);
    void SetData(int list, const TDebugSegment* data);
    std::string BoxText(const BoxSet& set, const TExecElementValue& box) const;
    void LayoutBoxes(BoxSet& set);
    void ElementBreakPointChanged(TIecExecElement& element);
    void LookChanged(TExecValuesChange change);

    TFbdContainer& diagram_;
    const TDebugger* debugger_ = nullptr;
    TExecInfo* info_ = nullptr;
    BoxSet sets_[2];
    std::optional<std::pair<std::int32_t, std::int32_t>> shownStop_;  // the run count and the code position
};

// The element whose component name it is becomes current, ignoring case; every other loses the mark.
TIecExecElement* MarkCurrentByName(TFbdContainer& diagram, std::string_view name);
// A negative number clears the current and no-code marks of every element.
TIecExecElement* MarkCurrentByIndex(TFbdContainer& diagram, int index);
void ToggleBreakPoints(const std::vector<TIecExecElement*>& elements);
// Asks the editor window to scroll the element into view.
void ShowElementInEditor(TIecExecElement& element);

}  // namespace velmora
