// Prepares the language model: the basic types, the embedded constants, the library pages and the stored classes.
// The whole model belongs to the main thread; its registries live until the process ends.
#pragma once

namespace velmora {

// Only the first call does anything. Making a TProgram calls it too.
void InitLanguageModel();

}  // namespace velmora
