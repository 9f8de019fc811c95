// The container owns one frame per scheme and template of the node, and the frames of pop-up and dialog requests;
// a frame that no window shows lies in its hidden holder. It updates the frames at each configuration load, refreshes
// them every cycle, steps their animations every 500 ms and finds or makes the window in which to show a scheme.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/records/display.h"
#include "core/records/segment_header.h"
#include "platform/components/component.h"

namespace velmora {

class TMsFrame;
class TMsTemplateForm;

class TMsContainer : public TComponent {
    VELMORA_CLASS(TMsContainer, TComponent)

    static constexpr int kFlashInterval = 500;

    // The parent of every frame that no window shows; never shown.
    QWidget& Holder();

    // From the last frame to the first, while the callback answers true; the number visited. A failure for one frame
    // goes to the exception handler and the walk goes on. Frames on their way out are passed over.
    int ForEachFrame(const std::function<bool(TMsFrame&)>& visit) const;
    // The first frame of that walk that is wanted, or null.
    TMsFrame* FindFrame(const std::function<bool(const TMsFrame&)>& wanted) const;

    void RemoveStaleFrames();
    void UpdateSchemeFrame(const SchemeRecord& row, std::string_view source, bool hasSource);
    // Frames of the node's own list, not those of pop-up or dialog requests.
    TMsFrame* FindSchemeFrame(std::int32_t schemeId) const;
    TMsFrame* FindSchemeFrameByNo(std::int32_t schemeNo) const;
    bool SchemeExists(std::int32_t schemeId) const { return FindSchemeFrame(schemeId) != nullptr; }
    int CountFrames(SchemeType type) const;

    TMsTemplateForm* GotoScheme(TMsTemplateForm* caller, std::int32_t schemeId);
    TMsTemplateForm* ShowScheme(TMsTemplateForm* caller, std::int32_t schemeId, std::string_view callParams,
                                std::string_view key, std::string_view caption, int top, int left, int kind);

    void ConfigurationChanged(FlagSet<TableFlags> changed);
    void RefreshFrames();
    void FlashTimerTimer();

protected:
    void Init() override;
    void Done() override;

private:
    TMsTemplateForm* FindWindow(std::int32_t schemeId, std::string_view callParams, std::string_view key,
                                std::string_view caption) const;
    TMsTemplateForm* MakeRequestWindow(const TMsFrame& original, std::string_view callParams, std::string_view key,
                                       std::string_view caption, int kind);
    TMsTemplateForm* MainWindowFor(TMsTemplateForm* caller) const;

    std::unique_ptr<QWidget> holder_;
    std::unique_ptr<QTimer> flashTimer_;
};

}  // namespace velmora
