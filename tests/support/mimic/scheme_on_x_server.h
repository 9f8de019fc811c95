// A scheme in a real window on an X server of the suite's own: xdotool moves the pointer, clicks and types, and the
// elements see what Qt makes of it. The suite is skipped where Xvfb or xdotool is missing.
//
//     class RealClicks : public SchemeOnXServer {
//         void SetUp() override {
//             SchemeOnXServer::SetUp();
//             if (IsSkipped()) return;
//             ... place the elements on host.Scheme() ...
//             Show();
//         }
//     };
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"
#include "tests/support/x_server.h"

namespace velmora {

// Counts the presses that the X server repeats for a held key, before the elements see them.
class KeyRepeatCounter : public QObject {
public:
    int repeats = 0;

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat()) ++repeats;
        return false;
    }
};

class SchemeOnXServer : public testing::Test {
public:
    // The server outlives the application, which stays for the rest of the process.
    static void SetUpTestSuite() { skipReason = XServer::Start(); }

protected:
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        bed.emplace();
        if (QApplication::platformName() != "xcb") GTEST_SKIP() << "the application was made on another platform";
    }

    // Prepares the scheme as the station does and shows it in its window.
    void Show() {
        host.Prepare();
        window = &bed->Show(host.Scheme());
    }

    static void Xdotool(std::vector<std::string> words) {
        const ProgramResult result = XServer::Xdotool(std::move(words));
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    }
    // Moves the pointer onto that point of the element, then does the rest.
    static void At(const TControl& control, TPoint point, std::initializer_list<std::string> then) {
        const TPoint screen = control.ClientToScreen(point);
        std::vector<std::string> words{"mousemove", "--sync", std::to_string(screen.x), std::to_string(screen.y)};
        words.insert(words.end(), then);
        Xdotool(words);
    }

    static inline std::string skipReason;
    std::optional<UiTestBed> bed;
    MimicHost host;
    QWidget* window = nullptr;
};

}  // namespace velmora
