// Calls into the main thread: from a worker, or from the main thread itself for "after this event".
// They run in the order they were posted, under the exception guard.
#pragma once

#include <functional>
#include <stop_token>

#include "platform/components/persistent.h"

namespace velmora {

// From any thread.
void PostCall(std::function<void()> call);
// From the main thread. The call is dropped if the object has gone by then.
void PostCall(TPersistent& object, std::function<void()> call);

// From a worker: waits until the main thread has run the call, and throws what that threw. Returns false, with the
// call not run, when a stop is requested first; so the main thread can stop and join the worker without a deadlock.
bool Synchronize(const std::function<void()>& call, const std::stop_token& stop);

// The event loop's side. The hook is called on the posting thread.
void RunPostedCalls();
void SetPostHook(std::function<void()> hook);

}  // namespace velmora
