// The bases of everything configurable that reports its own modifications. A setter calls SetChanged(true); between
// BeginUpdate and EndUpdate changes are only counted, and one Changed follows.
#pragma once

#include <utility>

#include "desktop/designer/model/change_state.h"
#include "platform/components/component.h"

namespace velmora {

class TChangePersistent : public TPersistent {
    VELMORA_CLASS(TChangePersistent, TPersistent)

    TNotifyEvent OnChange;

    void BeginUpdate() { state_.BeginUpdate(); }
    void EndUpdate();
    void SetChanged(bool value);
    virtual void Changed() { Fire(OnChange, *this); }

    bool IsChanged() const { return state_.changed; }
    int UpdateCount() const { return state_.updateCount; }
    int ChangeCount() const { return state_.changeCount; }

protected:
    // The whole of a plain setter.
    template <class Field, class Value>
    void Change(Field& field, Value&& value) {
        if (field == value) return;
        field = std::forward<Value>(value);
        SetChanged(true);
    }

private:
    ChangeState state_;
};

// Its changes travel up the chain of owners. It fires nothing while it is being destroyed.
class TChangeComponent : public TComponent {
    VELMORA_CLASS(TChangeComponent, TComponent)

    TNotifyEvent OnChange;

    void BeginUpdate() { state_.BeginUpdate(); }
    void EndUpdate();
    virtual void SetChanged(bool value);
    // Fires OnChange, then marks an owner of this class changed.
    virtual void Changed();

    bool IsChanged() const { return state_.changed; }
    int UpdateCount() const { return state_.updateCount; }
    int ChangeCount() const { return state_.changeCount; }

    void DefineProperties(TFiler& filer) override;

protected:
    // The whole of a plain setter.
    template <class Field, class Value>
    void Change(Field& field, Value&& value) {
        if (field == value) return;
        field = std::forward<Value>(value);
        SetChanged(true);
    }

private:
    void ChangedUnlessDestroying();

    ChangeState state_;
};

}  // namespace velmora
