// The strip of commands of a line trend view, placed inside the view: lock against updates, zoom, value-scale mode,
// and the line colour, width, markers, interpolation and user range of the channel selected in the legend. Which
// groups show is chosen by Buttons; with AutoHide the strip shows only while the view's parts have the focus.
#pragma once

#include "desktop/trends/views/trend_channels.h"
#include "platform/base/enum_set.h"
#include "platform/controls/stock/tool_bar.h"

namespace velmora {

class TLineTrendView;

VELMORA_ENUM(TLineTrendButton, tbLock, tbZoom, tbScale, tbLineColor, tbLineWidth, tbMarkerType, tbMarkerSize,
             tbMarkerColor, tbInterpolation, tbMinMax);
using TLineTrendButtons = EnumSet<TLineTrendButton>;

inline constexpr TLineTrendButtons kAllTrendButtons{TLineTrendButton::tbLock,          TLineTrendButton::tbZoom,
                                                    TLineTrendButton::tbScale,         TLineTrendButton::tbLineColor,
                                                    TLineTrendButton::tbLineWidth,     TLineTrendButton::tbMarkerType,
                                                    TLineTrendButton::tbMarkerSize,    TLineTrendButton::tbMarkerColor,
                                                    TLineTrendButton::tbInterpolation, TLineTrendButton::tbMinMax};

// The colours of the tool bar's palettes, row by row.
std::span<const TColor> TrendPaletteColors();
// The 48 pictures of the tool bar, 16 pixels square, in one strip.
TBitmap TrendToolbarPictures();

class TLineTrendToolbar : public TToolBar {
    VELMORA_CLASS(TLineTrendToolbar, TToolBar)

    TLineTrendToolbar();

    TLineTrendButtons Buttons() const { return buttons_; }
    void SetButtons(TLineTrendButtons buttons);
    bool AutoHide() const { return autoHide_; }
    void SetAutoHide(bool autoHide);

    // The view it acts on: its parent, when that is a line trend view.
    TLineTrendView* View() const;
    // The channel of the legend's focused row, when that row is selected.
    TTrendViewChannel* SelectedChannel() const;
    void UpdateActions() override;
    // A user limit typed into an edit: refused unless it is a number; a number switches the view to the user scale.
    bool AcceptLimit(std::string_view text, bool maximum);
    void ToggleLock();

protected:
    struct Entry {
        int index;
        std::optional<TLineTrendButton> group;  // none: never shown
    };

    void Init() override;
    void Loaded() override;
    // What a derived bar puts in front of the line trend's items.
    virtual void AddLeadingItems() {}
    // Shows the items by Buttons.
    virtual void ApplyButtons();
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    void InitToolbar();
    int AddItem(TToolItem item, std::optional<TLineTrendButton> group);
    TMenuItems ScaleMenu();
    TMenuItems ColorMenu(bool marker);
    TMenuItems WidthMenu();
    TMenuItems MarkerTypeMenu();
    TMenuItems MarkerSizeMenu();
    void AskNumber(std::string_view caption, std::string_view prompt, const std::function<int()>& get,
                   const std::function<void(int)>& set);

    std::unique_ptr<TImageList> images_;
    std::vector<Entry> entries_;
    TLineTrendButtons buttons_ = kAllTrendButtons;
    bool autoHide_ = true;
    bool hidden_ = false;
};

}  // namespace velmora
