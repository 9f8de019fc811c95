// The receivers of one source of notifications. Either side may be destroyed first, and a receiver may leave, or
// remove others, while it is being called. All of it belongs to one thread.
#pragma once

#include <functional>
#include <vector>

namespace velmora {

class ReceiverList;

class Receiver {
public:
    Receiver() = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    virtual ~Receiver() { Detach(); }

    bool IsAttached() const { return list_ != nullptr; }
    void Detach();

private:
    friend class ReceiverList;

    ReceiverList* list_ = nullptr;
};

class ReceiverList {
public:
    ReceiverList() = default;
    ReceiverList(const ReceiverList&) = delete;
    ReceiverList& operator=(const ReceiverList&) = delete;
    ~ReceiverList();

    // Takes the receiver from any other list.
    void Add(Receiver& receiver);
    void Remove(Receiver& receiver);

    // Calls those that are a Kind and were listed at the start. An exception goes to HandleException.
    template <class Kind, class Call>
    void Notify(Call call) {
        Visit([&](Receiver& receiver) {
            if (auto* kind = dynamic_cast<Kind*>(&receiver)) call(*kind);
        });
    }

private:
    void Visit(const std::function<void(Receiver&)>& call);

    std::vector<Receiver*> slots_;  // null for one that left during a visit
    int visits_ = 0;
};

}  // namespace velmora
