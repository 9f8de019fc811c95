// Shared libraries hide every symbol except the functions and classes marked VELMORA_API.
#pragma once

#define VELMORA_API [[gnu::visibility("default")]]
