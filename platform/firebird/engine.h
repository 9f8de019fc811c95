// The embedded Firebird engine: its private root in the installation and its lock folder in the home.
// Every process that opens the same database file must use the same two folders.
#pragma once

#include <filesystem>

namespace velmora {

std::filesystem::path EngineRootFolder();  // FIREBIRD
std::filesystem::path EngineLockFolder();  // FIREBIRD_LOCK, as it was when this process prepared the engine

// Points the client library at the two folders, once in a process. The first connection does it, but it changes the
// environment: a program with threads calls it before it starts them.
void PrepareEngine();

// The client library catches SIGTERM and SIGINT too, passes them on, and then ends every attachment and the engine
// from a thread of its own, while the program's threads may still be detaching or using them: which hangs it or
// crashes its exit. A program that stops in order on those signals calls this, and ShutDownEngine at its end.
void LeaveStopSignalsToProgram();

// Ends every attachment and waits for the engine's own threads; its modules stay loaded until the process ends. A
// program that has opened a database in its own process does it at its exit if it has not called this before.
void ShutDownEngine();

}  // namespace velmora
