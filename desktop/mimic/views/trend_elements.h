// The trends of a scheme: a line trend view with its tool bar that lies on a mimic diagram. Its channels are points
// or scheme variables bound to points; at run time the variables are bound once and what cannot be shown leaves the
// view for the run. The live trend follows the trend server its scheme hands it; the archive trend (hist_trend.h)
// owns one. The operator's channels and view are kept through the scheme's state file. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "desktop/designer/base/element_tools.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "desktop/trends/views/line_toolbar.h"
#include "desktop/trends/views/line_trends.h"
#include "platform/controls/stock/framed_control.h"

namespace velmora {

class TCustomScheme;

// A channel that, on a scheme, describes itself by its variable.
class TMsTrendViewChannel : public TTrendViewChannel {
    VELMORA_CLASS(TMsTrendViewChannel, TTrendViewChannel)

    void GetVarDescription(std::string& text) const override;
};

class TMsCustomTrend : public TLineTrendView,
                       public ISchemeRefresh,
                       public ISchemeObjectNotify,
                       public ISchemeStateStore {
    VELMORA_CLASS(TMsCustomTrend, TLineTrendView)

    TMsCustomTrend();

    TLineTrendToolbar* Toolbar() const { return toolbar_; }

    // The element's name after its owners' up to the scheme, with the scheme's unit name in front and a dot after
    // every name: what its journal lines begin with.
    std::string PathName() const;

    void GetStatusText(std::int32_t status, std::string& text) const override;

    // ISchemeRefresh: the data come through the server's notices, so a cycle has nothing to do.
    void Refresh() override {}
    bool WantsRefresh() override;
    void Prepare() override;

    // ISchemeObjectNotify
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override;

    // ISchemeStateStore: the channels, then the view's settings.
    void LoadState(const TCustomIniFile& file, std::string_view section) override;
    void SaveState(TCustomIniFile& file, std::string_view section) override;

    // A variable channel on a scheme that has its variable; the designer marks the others.
    bool ChannelVarExists(const TTrendViewChannel& channel) const;

protected:
    void Init() override;
    void Loaded() override;
    std::unique_ptr<TTrendViewChannels> CreateChannels() override;
    void CreateElements() override;
    void SetLockState(TTrendLock state) override;
    virtual TLineTrendToolbar* CreateToolbar();

    // Binds the variable channels and drops what cannot be shown, then fits the zoom to the field.
    void PrepareChannels(TCustomScheme& scheme);
    void FitField();

private:
    void RenameVars(const std::function<std::optional<std::string>(const std::string&)>& rename);

    TLineTrendToolbar* toolbar_ = nullptr;
};

class TMsTrend : public TMsCustomTrend, public ISchemeStoreLink, public IElementHint {
    VELMORA_CLASS(TMsTrend, TMsCustomTrend)

    using TMsCustomTrend::SetTrendServer;
    // ISchemeStoreLink: only a trend server is taken.
    void SetTrendServer(TComponent* server) override;
    void AddHint(TStringList& lines) override;

    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kTrendChannels; }
};

}  // namespace velmora
