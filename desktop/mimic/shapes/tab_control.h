// The tab control of schemes: a container with a row of tabs, one page (a scheme panel) per tab. Only the page of the
// selected tab shows; the designer and the operator switch pages by their tabs. Pages are owned by the scheme and
// stored as the tab control's children, in tab order.
#pragma once

#include <algorithm>

#include "desktop/mimic/shapes/container.h"
#include "desktop/mimic/shapes/panel.h"
#include "platform/controls/stock/tab_control.h"

namespace velmora {

class TMsTabControl;

class TMsTabPage : public TMsCustomPanel {
    VELMORA_CLASS(TMsTabPage, TMsCustomPanel)

    // The page's place among the tabs; -1 when it is on no tab control that is ready to be shown.
    int TabIndex() const;
    // Clamped to the tabs; moves the page's tab there.
    void SetTabIndex(int index);
    // The bounds that the tab control gives it, unscaled.
    TRect GetOrigRect() override;

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void TextChanged() override;
    std::string_view HintCaption() const override;

private:
    TMsTabControl* TabControl() const;
};

class TMsTabControl : public TMsContainer<TCustomTabControl> {
    VELMORA_CLASS(TMsTabControl, TMsContainer<TCustomTabControl>)

    // Before the control is shown, the index that it will show; one that was never set shows the first page.
    int PageIndex() const { return HandleAllocated() ? pageIndex_ : std::max(pendingPageIndex_, 0); }
    // The one place that shows and hides pages. Kept until the control is ready to be shown.
    void SetPageIndex(int index);
    int PageCount() const { return TabList().Count(); }
    TMsTabPage* Page(int index) const;
    TMsTabPage* ActivePage() const { return Page(pageIndex_); }
    int IndexOfPage(const TMsTabPage& page) const;

    // The designer's commands: a new page named from "TabPage", and the pages after and before the shown one.
    TMsTabPage& AddPage();
    void NextPage();
    void PreviousPage();

    void InitNewElement() override { AddPage(); }
    void ResolveContextMenu(std::string_view /*name*/, TComponent* /*component*/) override {}
    bool GetContextMenuNames(TStringList& /*names*/) override { return true; }
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return 0; }
    bool GetParam(std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }
    bool SetParam(const std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }
    void AddHint(TStringList& lines) override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    void SetChildOrder(TComponent& child, int order) override;
    void ShowControl(TControl& child) override;

    // For a page: the tab takes its caption, or moves.
    void PageCaptionChanged(TMsTabPage& page);
    void MovePage(TMsTabPage& page, int index);

protected:
    void Init() override;
    void CreateWnd() override;
    void ControlInserted(TControl& child) override;
    void ControlRemoved(TControl& child) override;
    void Change() override;
    std::string_view HintCaption() const override;

private:
    // The tabs, each with its page as the object.
    const TStringList& TabList() const { return const_cast<TMsTabControl*>(this)->Tabs(); }

    int pageIndex_ = -1;
    int pendingPageIndex_ = -1;
};

}  // namespace velmora
