// What the scheme's containers (the panel and the group box) add to their stock control: original bounds and font,
// a scale, font and smoothing, that pass on to the elements on them, the designer's hit tests and selection marks.
#pragma once

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {

template <class Base>
class TMsContainer : public TElementRoot<Base>, public IVelSmoothEdgesTool, public IElementHint {
    using Root = TElementRoot<Base>;

public:
    // IVelScaleTool: the scale reaches every scalable element inside.
    TElementFontParams* GetOrigFont() override { return &this->OrigFont(); }
    void SetOrigFont(TElementFontParams* font) override {
        if (font != nullptr) this->OrigFont().Assign(*font);
    }
    void SetOrigRect(const TRect& rect) override {
        if (rect == this->OrigSize().OrigRect()) return;
        this->OrigSize().SetOrigRect(rect);
        ScaleChanged();
    }
    void SetScale(double value) override {
        Root::SetScale(value);
        for (TControl* const child : TControlList{this->Controls()}) {
            if (auto* const scalable = dynamic_cast<IVelScaleTool*>(child)) scalable->SetScale(value);
        }
    }
    void UpdateScale() override {
        ScaleChanged();
        TellChildren(&IElementParentNotices::ParentOrigFontChanged);
    }
    // IVelSmoothEdgesTool
    bool GetSmoothEdges() override { return this->SmoothEdges(); }
    // IVelDesignTool
    bool IsTransparentAt(TPoint point) override { return !this->ClientRect().Contains(point); }
    bool HitTest(TPoint point) override { return this->ClientRect().Contains(point); }
    bool HitTestRect(const TRect& rect) override { return this->BoundsRect().Intersects(rect); }
    void SetSelected(bool value) override {
        if (value == this->Selected()) return;
        this->StoreSelected(value);
        this->Invalidate();
    }
    TElementParamKinds GetParamKinds() override { return param_kind::kFont | param_kind::kText; }
    TElementParamKinds GetParamKinds2() override { return param_kind::kText; }
    bool GetParam(std::any& value, TElementParamKinds kind) override { return this->GetFontOrText(value, kind); }
    bool SetParam(const std::any& value, TElementParamKinds kind) override { return this->SetFontOrText(value, kind); }
    void AddHint(TStringList& lines) override {
        if (IsDesignTime()) AddElementHint(lines, *this, this->ContextMenu(), HintCaption());
    }

    void ParentOrigFontChanged() override {
        Root::ParentOrigFontChanged();
        this->ApplyScaledFont();
        TellChildren(&IElementParentNotices::ParentOrigFontChanged);
    }
    void ParentSmoothEdgesChanged() override {
        Root::ParentSmoothEdgesChanged();
        TellChildren(&IElementParentNotices::ParentSmoothEdgesChanged);
    }

protected:
    virtual std::string_view HintCaption() const = 0;

    void Loaded() override {
        Root::Loaded();
        this->ApplyScaledFont();
    }
    void Paint(TCanvas& canvas) override {
        canvas.font = this->ScaledFont();
        Root::Paint(canvas);
    }
    void PaintAboveChildren(TCanvas& canvas) override {
        Root::PaintAboveChildren(canvas);
        if (this->Selected()) DrawAllElementCorners(canvas, *this);
    }
    void ScaleChanged() override {
        this->ApplyScale();
        this->ApplyScaledFont();
        this->Invalidate();
    }
    void OrigFontChanged() override {
        Root::OrigFontChanged();
        this->Invalidate();
        TellChildren(&IElementParentNotices::ParentOrigFontChanged);
    }
    void SmoothEdgesChanged() override {
        this->Invalidate();
        TellChildren(&IElementParentNotices::ParentSmoothEdgesChanged);
    }
    // An element put inside takes the container's font and smoothing; one being read asks for them itself.
    void ControlInserted(TControl& child) override {
        Root::ControlInserted(child);
        auto* const element = dynamic_cast<IElementParentNotices*>(&child);
        if (element == nullptr || child.IsLoading()) return;
        element->ParentOrigFontChanged();
        element->ParentSmoothEdgesChanged();
    }

    void TellChildren(void (IElementParentNotices::*notice)()) {
        for (TControl* const child : TControlList{this->Controls()}) {
            if (auto* const element = dynamic_cast<IElementParentNotices*>(child)) (element->*notice)();
        }
    }
};

// The stored properties that every container has, each published where it stands among the container's own.
namespace container_properties {

template <class T>
void OrigFontAndSize(ClassBuilder<T>& c) {
    c.Object("OrigFont", [](T& e) -> TElementFontParams& { return e.OrigFont(); }).StoredIf([](T& e) {
        return !e.UseParentFont();
    });
    c.Object("OrigSize", [](T& e) -> TOriginalSize& { return e.OrigSize(); });
}

template <class T>
void ContextMenuAndSize(ClassBuilder<T>& c) {
    c.Property("ContextMenu", &T::ContextMenu, &T::SetContextMenu);
    c.Property("ContextMenuName", &T::ContextMenuName, &T::SetContextMenuName);
    OrigFontAndSize(c);
}

template <class T>
void SmoothEdges(ClassBuilder<T>& c) {
    c.Property("ParentSmoothEdges", &T::ParentSmoothEdges, &T::SetParentSmoothEdges).Default(true);
    c.Property("SmoothEdges", &T::SmoothEdges, &T::SetSmoothEdges).StoredIf([](T& e) {
        return !e.ParentSmoothEdges();
    });
}

// The font flag last, and the bounds, which follow from the original size, never.
template <class T>
void UseParentFontAndBounds(ClassBuilder<T>& c) {
    c.Property("UseParentFont", &T::UseParentFont, &T::SetUseParentFont).Default(true);
    for (const std::string_view name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

}  // namespace container_properties

}  // namespace velmora
