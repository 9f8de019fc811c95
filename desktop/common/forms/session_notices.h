// Notices of terminal-session changes. The desktop session tells a program nothing of the kind, so there is no
// library to bind: the calls answer 0, as they do wherever the library is missing, and forms keep their state.
#pragma once

class QWidget;

namespace velmora {

// True when the notices could be bound; never here.
bool LoadWTSApi();
int WTSRegisterNotification(QWidget* window, int flags);
int WTSUnregisterNotification(QWidget* window);

}  // namespace velmora
