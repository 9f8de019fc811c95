// The channels dialog of a live trend on a scheme: the common trend dialog, whose channels here also read scheme
// variables, with points named and described through the project of the scheme; and the chooser of a variable.
#pragma once

#include <QLabel>
#include <QTreeWidget>
#include <vector>

#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/trends/dialogs/trend_channels_dialog.h"
#include "desktop/trends/views/trend_view.h"

namespace velmora {

class TDesignScheme;
class ISchemeServerModule;
class TSchemeVar;

// A channel's variable, checked against the scheme: the error of OK, or empty.
std::string CheckTrendVarChannel(TDesignScheme* scheme, const TrendChannelRecord& record, int number);
// "NAME, "description"" for a variable of the scheme, else the caption of a channel that lost its variable.
std::string TrendVarChannelText(TDesignScheme* scheme, std::string_view varName);

class TSelectVarDialog : public TCustomBrowseDialog2 {
public:
    explicit TSelectVarDialog(QWidget* parent = nullptr);

    // Input variables first, then local ones; constants are not offered.
    void Load(TDesignScheme& scheme);
    std::string VarName() const;
    QTreeWidget& VarList() { return *varList_; }

private:
    QTreeWidget* varList_;
};

class TfmTrendChannelsDlg : public TfmCommonTrendDlg {
public:
    explicit TfmTrendChannelsDlg(QWidget* parent = nullptr);

    void Load(TComponent& element, std::vector<TrendChannelRecord>& records, int select);
    TDesignScheme* Scheme() const { return scheme_; }
    bool Validate() override;
    void UpdateControls() override;
    std::string GetChannelText(const TrendChannelRecord& record) const override;
    // What "Добавить Переменную" adds once the variable is chosen.
    void AddVariableChannel(std::string_view name);

protected:
    bool GetChannelParams(TrendChannelRecord& record) override;
    void ClearSourceMarks() override;
    std::string GetPointDescription(std::int32_t pointId) override;
    std::string GetPointName(std::int32_t pointId) override;
    bool FindPointId(std::string_view name, std::int32_t& pointId) override;
    std::string GetVarCaption(std::string_view varName) const override;
    bool SelectPoint(std::int32_t& pointId) override;
    void AddVariable() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kLastValueType = 8;

    ISchemeServerModule* Server() const;
    void LoadValueFormats();
    TSchemeVar* FindVar(std::string_view name) const;
    void VarTyped();
    void VarLeft();

    TDesignScheme* scheme_ = nullptr;
    TCheckImage* checkPoint_;
    TCheckImage* checkVar_;
};

// The records go into the dialog and, on OK, back to the caller's list; on Cancel the list stays empty.
bool ShowTrendChannelsDialog(TComponent& element, std::vector<TrendChannelRecord>& records, int select,
                             TfmCommonTrendDlg::ApplyHandler onApply = {});
// The channels of a trend element through the dialog, written back in one update on OK.
bool EditTrendViewChannels(TCustomTrendView& trend, int select);

}  // namespace velmora
