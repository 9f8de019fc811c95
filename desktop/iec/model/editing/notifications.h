// The two process-wide centres through which the editor's parts hear of changed units and of debugger events.
// Main thread only; a notification is synchronous, and its codes and arguments are the sender's to define.
#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/sequence.h"

namespace velmora {

// Links are called in the order of their registration. Handlers may add and remove links: neither kind is called in
// the notification that is under way. A subscriber owns its link, and removes it before destroying it.
template <class Link>
class TLinkCenter {
public:
    void AddLink(Link& link) {
        if (IndexOfLink(link) < 0) links_.push_back(&link);
    }
    void RemoveLink(const Link& link) { std::erase(links_, &link); }
    int IndexOfLink(const Link& link) const { return IndexOfElement(links_, &link); }
    void Clear() { links_.clear(); }

protected:
    template <class Call>
    void ForEachLink(Call call) const {
        for (const Link* const link : std::vector{links_}) {
            if (IndexOfElement(links_, link) >= 0) call(*link);
        }
    }

    std::vector<Link*> links_;
};

struct TUnitNotifyLink {
    int kind = 0;  // of the subscriber
    std::function<void(TObject* sender, TObject* object, int code, const std::any& argument)> handler;
};

class TUnitNotifyCenter : public TLinkCenter<TUnitNotifyLink> {
public:
    void RemoveLinksOf(int kind);
    void Notify(TObject* sender, TObject* object, int code, const std::any& argument = {}) const;
};

struct TDebugNotifyLink {
    int channel = 0;  // the number of the debugger that it listens to
    std::function<void(int code, const std::any& argument)> handler;
};

class TDebugNotifyCenter : public TLinkCenter<TDebugNotifyLink> {
public:
    int NewLinkId() { return ++lastChannel_; }
    void Notify(int channel, int code, const std::any& argument = {}) const;

private:
    int lastChannel_ = 0;
};

TUnitNotifyCenter& GetUnitNotifyCenter();
TDebugNotifyCenter& GetDebugNotifyCenter();

}  // namespace velmora
