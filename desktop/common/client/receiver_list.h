// The receivers of one source of notifications. Either side may be destroyed first, and a receiver may leave, or
// remove others, while it is being called. All of it belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/exception_handler.h"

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

    // Takes the receiver from any other list. The mark stays beside it in the list, where a visit reads it without
    // touching the receiver.
    void Add(Receiver& receiver, std::int32_t mark = 0);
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

    // The same for those that `pick` takes, given each one's mark and place alone: a visit of many thousands that
    // calls only a few reads the list's own arrays and not the receivers it passes over.
    template <class Kind, class Pick, class Call>
    void NotifyEachPicked(const Pick& pick, Call call) {
        const VisitScope scope{*this};
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Receiver* const receiver = slots_[i];
            if (receiver == nullptr || !pick(marks_[i], static_cast<const Receiver*>(receiver))) continue;
            RunHandlingExceptions([&] { call(static_cast<Kind&>(*receiver)); });
        }
    }

private:
    // While one lives, a receiver that leaves empties its slot and the list closes up only afterwards.
    class VisitScope {
    public:
        explicit VisitScope(ReceiverList& list) : list_{list} { ++list_.visits_; }
        VisitScope(const VisitScope&) = delete;
        VisitScope& operator=(const VisitScope&) = delete;
        ~VisitScope();

    private:
        ReceiverList& list_;
    };

    void Visit(const std::function<void(Receiver&)>& call);

    // Leaves empty slots behind; they are closed up, in order, once they are as many as the receivers and no visit
    // runs, so that a list of many thousands loses any one of them in constant time.
    void Compact();

    std::vector<Receiver*> slots_;     // null for one that left
    std::vector<std::int32_t> marks_;  // of the receiver in the same slot
    std::size_t empty_ = 0;
    int visits_ = 0;
};

}  // namespace velmora
