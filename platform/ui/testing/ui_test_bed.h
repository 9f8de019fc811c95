// What a test of controls or forms needs: an application on Qt's offscreen platform, simulated input, a clock that the
// test moves, and answers for message boxes and menus. Derive the fixture from it:
//
//     class Gauge : public testing::Test, public UiTestBed {};
//
// Positions are in the client coordinates of the control named; the event goes to whatever lies there.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/popup_menu.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/message_box.h"
#include "platform/controls/surface.h"
#include "platform/ui/graphics/painter_canvas.h"

class QWidget;

namespace velmora {

// Makes the process's application, if there is none. It is offscreen unless VELMORA_TEST_PLATFORM names a platform.
void StartTestApplication();
// Writes NAME.png into the folder that VELMORA_TEST_PICTURES names, if it is set: for a person to look at.
void SavePicture(const TBitmap& picture, std::string_view name);

// It also stands in for the dialogs: override one to answer it.
class UiTestBed : public TDialogService {
public:
    UiTestBed();
    ~UiTestBed() override;

    std::vector<TMessageBox> messageBoxes;  // all that were shown
    std::deque<TModalResult> answers;       // for the next ones; then each is refused
    std::vector<TMenuItems> menus;          // all that were opened
    std::string menuChoice;                 // the caption to pick in the next one, without "&"

    // Shows the control at its size in an active window, which frees it at the end of the test.
    QWidget& Show(TControl& control);
    // Shows and activates a form of the test's own.
    static void Show(QWidget& window);
    // What the window last painted, without painting it again.
    static TBitmap Screenshot(QWidget& window);

    // Runs what is due: posted calls, repaints, action updates, released components. All input below ends with it.
    static void ProcessEvents();
    // The same until the condition holds; false after a long time.
    [[nodiscard]] static bool ProcessEventsUntil(const std::function<bool()>& condition);
    // TTimer's clock stands still but for this.
    void AdvanceTime(std::chrono::milliseconds time);

    void MouseDown(TControl& at, TPoint point, TMouseButton button = TMouseButton::mbLeft, TShiftState keys = {});
    void MouseMove(TControl& at, TPoint point, TShiftState keys = {});
    void MouseUp(TControl& at, TPoint point, TMouseButton button = TMouseButton::mbLeft, TShiftState keys = {});
    void Click(TControl& at, TPoint point, TMouseButton button = TMouseButton::mbLeft, TShiftState keys = {});
    void DoubleClick(TControl& at, TPoint point);
    void Drag(TControl& at, TPoint from, TPoint to, TShiftState keys = {});
    static void Wheel(TControl& at, TPoint point, int notches, TShiftState keys = {});

    // To the focused widget. `repeats` is how often the held key repeats before it is let go.
    static void PressKey(TKey key, TShiftState keys = {}, int repeats = 0);
    static void TypeText(std::string_view text, TShiftState keys = {});

    std::function<void()> ChooseFromMenu(const TMenuItems& items, TPoint screenPoint) override;

private:
    struct Spot;
    enum class MouseStep { Press, SecondPress, Move, Release };

    void SendMouse(const Spot& spot, MouseStep step, TMouseButton button, TShiftState keys);

    std::vector<std::unique_ptr<QWidget>> windows_;
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
    TMessageBoxHandler realMessageBoxes_;
    TDialogService* realDialogs_ = nullptr;
    int buttonsDown_ = 0;
};

}  // namespace velmora
