#include "platform/os/descriptor.h"

#include <unistd.h>

#include "platform/os/system_call.h"

namespace velmora {

void Descriptor::Close() {
    if (fd_ < 0) return;
    const ErrnoKeeper keeper;
    ::close(Release());
}

}  // namespace velmora
