// Tells a held key from a new press. X11 sends a release before each repeat, and Qt's guess at which releases are
// real often fails, so that a held key would send its command again and again. We ask for no such releases at all.
#pragma once

#include <QKeyEvent>

namespace velmora {

class KeyRepeat {
public:
    // The application object must exist.
    KeyRepeat();

    // Sees every event of every top-level window. True for a repeated press that Qt has not marked as one.
    bool IsUnmarkedRepeat(const QEvent& event);

private:
    quint32 heldScanCode_ = 0;
};

}  // namespace velmora
