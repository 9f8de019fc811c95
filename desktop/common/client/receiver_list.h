// The receivers of one source of notifications. Either side may be destroyed first, and a receiver may leave, or
// remove others, while it is being called. All of it belongs to one thread.
#pragma once

#include <cstddef>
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
    std::size_t slot_ = 0;  // its place in the list's slots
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

    // The same for a list that holds Kinds alone, as its owner's own adding makes sure: no type test of each of many
    // thousands.
    template <class Kind, class Call>
    void NotifyEach(Call call) {
        Visit([&](Receiver& receiver) { call(static_cast<Kind&>(receiver)); });
    }

private:
    void Visit(const std::function<void(Receiver&)>& call);

    // Leaves empty slots behind; they are closed up, in order, once they are as many as the receivers and no visit
    // runs, so that a list of many thousands loses any one of them in constant time.
    void Compact();

    std::vector<Receiver*> slots_;  // null for one that left
    std::size_t empty_ = 0;
    int visits_ = 0;
};

}  // namespace velmora
