// Whether the program can show windows. Qt ends a program whose display is missing, and waits without end for an X
// server that takes the connection but does not answer; a program with windows asks before it makes its application.
#pragma once

#include <chrono>

namespace velmora {

// How long an X server has to answer a new connection.
constexpr std::chrono::milliseconds kDisplayAnswerTime{3000};

// A platform that needs no display (QT_QPA_PLATFORM offscreen, minimal) always can. For xcb, the X server of DISPLAY
// must answer within the time; with no platform named, so must it, unless a Wayland display is named.
bool DisplayAnswers(std::chrono::milliseconds answerTime = kDisplayAnswerTime);

}  // namespace velmora
