// One scheme or template of the node, as the station shows it: the row, the source, and the scheme object built from
// them when the frame is first shown, laid over its template's, bound to the node's points and answering its host
// requests. The container owns every frame and lends it to a scheme window. A frame made for a pop-up or dialog
// request carries that request's call parameters, caption and key text. Main thread only.
#pragma once

#include <QPointer>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/display.h"
#include "core/records/segment_header.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/component.h"
#include "platform/controls/stock/scroll_box.h"

class QLabel;
class QStackedLayout;
class QWidget;

namespace velmora {

class ControlHost;
class TCustomIniFile;
class TMsTemplateForm;

class TMsFrame : public TComponent {
    VELMORA_CLASS(TMsFrame, TComponent)

    SchemeRecord row{};
    std::string source;
    std::string key;         // of the opening request
    std::string callParams;  // TSchemeCallParamRec rows; empty for the node's own frames
    int loadCounter = 0;
    bool requestFrame = false;  // made for a pop-up or dialog request: not one of the node's list

    TScheme* Scheme() const { return scheme_; }
    const std::string& ErrorText() const { return errorText_; }
    bool IsTemplate() const { return row.schemeType == SchemeType::Template; }
    bool IsMainWindowScheme() const { return !IsTemplate() && row.windowType == SchemeWindowType::Main; }

    void BuildScheme();
    void DestroyScheme();
    void Zoom(int step);
    void SetSource(std::string_view text);
    void SetCaption(std::string_view caption) { caption_ = caption; }
    std::string GetCaption() const;
    TRect GetSchemeRect();
    void RefreshScheme();
    void ConfigurationChanged(FlagSet<TableFlags> changed);
    void AnimateStep();
    void SaveWindowState(TCustomIniFile& settings, std::string_view section) const;
    bool ShowsHints() const;
    void SetShowHints(bool show);

    // The widget that shows the frame; it lives with the frame, in the container's holder or in a window.
    QWidget& View();
    TMsTemplateForm* Window() const { return window_; }
    void SetWindow(TMsTemplateForm* window) { window_ = window; }
    bool InUse() const { return window_ != nullptr; }

    // Freed once nothing of it is on the stack; from then on the container passes it over.
    void ReleaseFrame();
    bool Released() const { return released_; }

    bool RuntimeRequest(TCustomScheme& sender, TRuntimeRequest& request);
    void LogMessage(int level, std::string_view text);

    // The registry key of the scheme's saved state, below the node's key.
    std::string GetStateKey() const;

protected:
    void Done() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    void MakeView();
    void ShowError(const std::string& text);
    void LoadSchemeState();
    void SaveSchemeState();
    void SchemeMouseDown(const TMouseEvent& event);
    bool WheelTurned(const TWheelEvent& event);
    bool AnswerRequest(TCustomScheme& sender, TRuntimeRequest& request);

    Ref<TScheme> scheme_;
    Owned<TScrollBox> scrollBox_;
    std::string caption_;
    std::string errorText_;
    QPointer<QWidget> view_;
    QLabel* label_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    ControlHost* host_ = nullptr;
    TMsTemplateForm* window_ = nullptr;
    bool released_ = false;
};

// The title of a window's picture and printout: the frame's caption, " - " and the project name.
std::string GetSchemeWindowTitle(const TMsTemplateForm* window);

}  // namespace velmora
