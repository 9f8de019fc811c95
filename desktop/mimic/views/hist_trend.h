// The archive trend of a scheme: a trend element that owns an archive trend server instead of following the
// scheme's live one. At run time it asks the host for its points, the project and the archive, and loads its date
// range; the operator pages through the archive with the tool bar, which puts the archive's commands in front of the
// line trend's. Main thread only.
#pragma once

#include "desktop/mimic/views/archive_place.h"
#include "desktop/mimic/views/trend_elements.h"
#include "desktop/trends/archive/archive_trend_server.h"

namespace velmora {

VELMORA_ENUM(TMsHistTrendButton, tbDate, tbNavigate, tbRefresh, tbZoom, tbScale, tbLineColor, tbLineWidth, tbMarkerType,
             tbMarkerSize, tbMarkerColor, tbInterpolation, tbMinMax);
using TMsHistTrendButtons = EnumSet<TMsHistTrendButton>;

inline constexpr TMsHistTrendButtons kAllHistTrendButtons{
    TMsHistTrendButton::tbDate,        TMsHistTrendButton::tbNavigate,      TMsHistTrendButton::tbRefresh,
    TMsHistTrendButton::tbZoom,        TMsHistTrendButton::tbScale,         TMsHistTrendButton::tbLineColor,
    TMsHistTrendButton::tbLineWidth,   TMsHistTrendButton::tbMarkerType,    TMsHistTrendButton::tbMarkerSize,
    TMsHistTrendButton::tbMarkerColor, TMsHistTrendButton::tbInterpolation, TMsHistTrendButton::tbMinMax};

class TMsHistTrendToolbar : public TLineTrendToolbar {
    VELMORA_CLASS(TMsHistTrendToolbar, TLineTrendToolbar)

    // These govern what shows; the line trend's own Buttons stay as they are.
    TMsHistTrendButtons Buttons() const { return buttons_; }
    void SetButtons(TMsHistTrendButtons buttons);

    // The parent view's server, when it reads an archive.
    THistTrendServer* ArchiveServer() const;

protected:
    void AddLeadingItems() override;
    void ApplyButtons() override;

private:
    struct ArchiveItem {
        int index;
        TMsHistTrendButton group;
    };
    void AddArchiveItem(int picture, std::string_view hint, TMsHistTrendButton group,
                        const std::function<bool(const THistTrendServer&)>& enabled,
                        const std::function<void(THistTrendServer&)>& click);

    std::vector<ArchiveItem> archiveItems_;
    TMsHistTrendButtons buttons_ = kAllHistTrendButtons;
};

class TMsHistTrendServer : public TArchiveElementServer<THistTrendServer> {
    VELMORA_CLASS(TMsHistTrendServer, THistTrendServer)

    using TArchiveElementServer::TArchiveElementServer;

protected:
    void ReportError(const std::exception& error) override { Failed(error); }
};

class TMsHistTrend : public TMsCustomTrend, public ISchemeStoreLink, public IElementHint {
    VELMORA_CLASS(TMsHistTrend, TMsCustomTrend)

    using TMsCustomTrend::SetTrendServer;
    // ISchemeStoreLink: in the designer the scheme's trend server names the points of the channels, as it does for a
    // live trend; the trend still draws from its own archive server. At run time the points' configuration rows do.
    void SetTrendServer(TComponent* server) override;

    TMsHistTrendServer& Server() const { return *server_; }
    std::int32_t ArchiveId() const { return archiveId_; }
    void SetArchiveId(std::int32_t id);
    TDateRange& DateRange() const { return server_->Range(); }
    void SetDateRange(const TDateRange& range) { server_->Range().Assign(range); }

    void Prepare() override;
    void LoadState(const TCustomIniFile& file, std::string_view section) override;
    void SaveState(TCustomIniFile& file, std::string_view section) override;
    void AddHint(TStringList& lines) override;

    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kTrendChannels; }

protected:
    void Init() override;
    TLineTrendToolbar* CreateToolbar() override;

private:
    // Fills the server's channels from the points' configuration rows; a channel without one leaves.
    void DescribeChannels(TCustomScheme& scheme);

    TMsHistTrendServer* server_ = nullptr;
    Ref<TCustomTrendServer> describer_;  // the scheme's server, in the designer only
    std::int32_t archiveId_ = 0;
};

}  // namespace velmora
