// Writes the image of a linked program: what the virtual machine runs, and then four blocks for the debugger.
// Two images of one program differ only in their time stamps.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"
#include "platform/os/bytes.h"

namespace velmora {

Bytes WriteSicImage(const TCompiler& compiler);

// Cuts the debug blocks off. Does nothing to an image that has none.
void TrimSicImage(Bytes& image);

}  // namespace velmora
