#include "desktop/common/forms/session_notices.h"

namespace velmora {

bool LoadWTSApi() {
    return false;
}

int WTSRegisterNotification(QWidget* /*window*/, int /*flags*/) {
    return 0;
}

int WTSUnregisterNotification(QWidget* /*window*/) {
    return 0;
}

}  // namespace velmora
