#include "desktop/mimic/shapes/tab_control.h"

#include <algorithm>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/published.h"
#include "platform/controls/surface.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr TSize kDefaultSize{200, 200};

bool Within(const TControl* control, const TControl& container) {
    for (; control != nullptr; control = control->Parent()) {
        if (control == &container) return true;
    }
    return false;
}

// The first control inside that takes the keyboard.
void SelectFirst(TWinControl& container) {
    std::vector<TWinControl*> controls;
    container.GetTabOrderList(controls);
    for (TWinControl* const control : controls) {
        if (control->TabStop() && control->CanFocus()) return control->SetFocus();
    }
}

}  // namespace

// TMsTabPage

VELMORA_DESCRIBE(TMsTabPage) {
    using T = TMsTabPage;
    c.Property("Caption", &T::Text, [](T& e, const std::string& text) { e.SetText(text); });
    publish::Color(c).Default(clBtnFace).StoredIf([](T& e) { return !e.ParentColor(); });
    container_properties::ContextMenuAndSize(c);
    // A page on a tab control always lets it show through.
    publish::ParentBackground(c).Default(true);
    publish::ParentColor(c).Default(true);
    container_properties::SmoothEdges(c);
    c.Property("TabIndex", &T::TabIndex, &T::SetTabIndex).Stored(false);
    container_properties::UseParentFontAndBounds(c);
}

void TMsTabPage::Init() {
    Inherited::Init();
    SetBevelOuter(TBevelCut::bvNone);
    SetParentBackground(true);
    SetParentColor(true);
}

TMsTabControl* TMsTabPage::TabControl() const {
    auto* const control = dynamic_cast<TMsTabControl*>(Parent());
    return control != nullptr && control->HandleAllocated() ? control : nullptr;
}

int TMsTabPage::TabIndex() const {
    const TMsTabControl* const control = TabControl();
    return control != nullptr ? control->IndexOfPage(*this) : -1;
}

void TMsTabPage::SetTabIndex(int index) {
    TMsTabControl* const control = TabControl();
    if (control != nullptr && control->IndexOfPage(*this) >= 0) control->MovePage(*this, index);
}

TRect TMsTabPage::GetOrigRect() {
    if (Align() == TAlign::alClient && dynamic_cast<TMsTabControl*>(Parent()) != nullptr) {
        const double scale = OrigSize().Scale();
        const TRect bounds = BoundsRect();
        OrigSize().SetOrigRect({RoundOutward(bounds.left / scale), RoundOutward(bounds.top / scale),
                                RoundOutward(bounds.right / scale), RoundOutward(bounds.bottom / scale)});
    }
    return Inherited::GetOrigRect();
}

void TMsTabPage::TextChanged() {
    if (auto* const control = dynamic_cast<TMsTabControl*>(Parent())) control->PageCaptionChanged(*this);
    Inherited::TextChanged();
}

// The themed pane of the tab control shows through a page that takes its background from it; the classic look has
// no pane body to show, so the page fills itself.
void TMsTabPage::Paint(TCanvas& canvas) {
    if (!ThemesEnabled() || !ParentBackground()) canvas.FillRect(ClientRect(), Color());
}

std::string_view TMsTabPage::HintCaption() const {
    return "Страница закладки"_cp;
}

// TMsTabControl

VELMORA_DESCRIBE(TMsTabControl) {
    using T = TMsTabControl;
    c.Property("MultiLine", &T::MultiLine, &T::SetMultiLine).Default(false);
    c.Property("PageIndex", &T::PageIndex, &T::SetPageIndex).Default(0);
    container_properties::OrigFontAndSize(c);
    container_properties::SmoothEdges(c);
    publish::TabOrder(c);
    publish::TabStop(c).Default(true);
    container_properties::UseParentFontAndBounds(c);
}

void TMsTabControl::Init() {
    Inherited::Init();
    SetTabStop(true);
    SetParentColor(true);
    SetDefaultRect(TRect::At({Left(), Top()}, kDefaultSize), true);
}

TMsTabPage* TMsTabControl::Page(int index) const {
    if (index < 0 || index >= TabList().Count()) return nullptr;
    return dynamic_cast<TMsTabPage*>(TabList().Object(index));
}

int TMsTabControl::IndexOfPage(const TMsTabPage& page) const {
    for (int i = 0; i < TabList().Count(); ++i) {
        if (TabList().Object(i) == &page) return i;
    }
    return -1;
}

void TMsTabControl::SetPageIndex(int index) {
    if (!HandleAllocated()) {
        pendingPageIndex_ = index;
        return;
    }
    index = std::min(std::max(index, 0), Tabs().Count() - 1);
    if (index == pageIndex_) return;
    TMsTabPage* const oldPage = ActivePage();
    TSurface* const surface = Surface();
    if (surface != nullptr && oldPage != nullptr && surface->ActiveControl() != oldPage &&
        Within(surface->ActiveControl(), *oldPage)) {
        surface->SetActiveControl(oldPage);
    }
    TMsTabPage* const newPage = Page(index);
    if (newPage != nullptr) {
        newPage->BringToFront();
        newPage->SetVisible(true);
        if (surface != nullptr && oldPage != nullptr && surface->ActiveControl() == oldPage) {
            surface->SetActiveControl(newPage);
        }
    }
    pageIndex_ = index;
    SetTabIndex(index);
    // Pages read from a scheme come in shown: only the selected one stays so.
    for (int i = 0; i < Tabs().Count(); ++i) {
        if (TMsTabPage* const page = Page(i); page != nullptr && page != newPage) page->SetVisible(false);
    }
    if (newPage != nullptr && surface != nullptr && surface->ActiveControl() == newPage) SelectFirst(*newPage);
}

TMsTabPage& TMsTabControl::AddPage() {
    TComponent* const owner = Owner() != nullptr ? Owner() : this;
    auto* const page = New<TMsTabPage>(owner);
    try {
        page->SetName(MakeUniqueComponentName(*owner, "TabPage"));
        page->SetParent(this);
    } catch (...) {
        page->Free();
        throw;
    }
    return *page;
}

void TMsTabControl::NextPage() {
    if (Tabs().Count() > 0) SetPageIndex(pageIndex_ + 1 < Tabs().Count() ? pageIndex_ + 1 : 0);
}

void TMsTabControl::PreviousPage() {
    if (Tabs().Count() > 0) SetPageIndex(pageIndex_ > 0 ? pageIndex_ - 1 : Tabs().Count() - 1);
}

void TMsTabControl::PageCaptionChanged(TMsTabPage& page) {
    if (const int index = IndexOfPage(page); index >= 0) Tabs().Put(index, page.Text());
}

void TMsTabControl::MovePage(TMsTabPage& page, int index) {
    const int from = IndexOfPage(page);
    if (from < 0) return;
    index = std::clamp(index, 0, Tabs().Count() - 1);
    TMsTabPage* const shown = ActivePage();
    Tabs().Move(from, index);
    // The page that was shown stays shown, on its tab's new place.
    pageIndex_ = shown != nullptr ? IndexOfPage(*shown) : -1;
    SetTabIndex(pageIndex_);
}

void TMsTabControl::CreateWnd() {
    Inherited::CreateWnd();
    if (Tabs().Empty()) {
        for (TControl* const child : TControlList{Controls()}) {
            if (auto* const page = dynamic_cast<TMsTabPage*>(child)) Tabs().Add(page->Text(), page);
        }
    }
    SetPageIndex(pendingPageIndex_);
}

void TMsTabControl::ControlInserted(TControl& child) {
    if (auto* const page = dynamic_cast<TMsTabPage*>(&child)) {
        page->SetAlign(TAlign::alClient);
        page->SetParentBackground(true);
        if (!IsLoading()) {
            const int index = Tabs().Add(page->Text(), page);
            SetPageIndex(index);
        }
    }
    Inherited::ControlInserted(child);
}

void TMsTabControl::ControlRemoved(TControl& child) {
    Inherited::ControlRemoved(child);
    auto* const page = dynamic_cast<TMsTabPage*>(&child);
    if (page == nullptr || IsDestroying()) return;
    page->SetAlign(TAlign::alNone);
    page->SetParentBackground(false);
    const int index = IndexOfPage(*page);
    if (index < 0) return;
    if (index == pageIndex_) {
        pageIndex_ = -1;
    } else if (index < pageIndex_) {
        --pageIndex_;
    }
    Tabs().Delete(index);
    if (pageIndex_ < 0) {
        SetPageIndex(index);
    } else {
        SetTabIndex(pageIndex_);
    }
}

void TMsTabControl::Change() {
    if (TabIndex() >= 0) SetPageIndex(TabIndex());
    if (TabIndex() != pageIndex_) SetTabIndex(pageIndex_);
    if (IsDesignTime()) {
        if (TCustomScheme* const scheme = FindOwnerScheme(this)) scheme->SetModified(true);
    }
    Inherited::Change();
}

void TMsTabControl::GetChildren(TComponentList& children, const TComponent* root) {
    const auto add = [&](TMsTabPage* page) {
        if (page != nullptr && (root == nullptr || page->Owner() == root)) children.push_back(page);
    };
    if (!Tabs().Empty()) {
        for (int i = 0; i < Tabs().Count(); ++i) add(Page(i));
        return;
    }
    // Not shown yet after reading: the tabs are made with the window, in child order.
    for (TControl* const child : Controls()) add(dynamic_cast<TMsTabPage*>(child));
}

void TMsTabControl::SetChildOrder(TComponent& child, int order) {
    if (auto* const page = dynamic_cast<TMsTabPage*>(&child)) MovePage(*page, order);
}

void TMsTabControl::ShowControl(TControl& child) {
    if (auto* const page = dynamic_cast<TMsTabPage*>(&child)) {
        if (const int index = IndexOfPage(*page); index >= 0) SetPageIndex(index);
    }
    Inherited::ShowControl(child);
}

TElementParamKinds TMsTabControl::GetParamKinds() {
    return param_kind::kAddPage | param_kind::kNextPage | param_kind::kPreviousPage;
}

void TMsTabControl::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, nullptr, HintCaption());
}

std::string_view TMsTabControl::HintCaption() const {
    return "Панель с закладками"_cp;
}

}  // namespace velmora
