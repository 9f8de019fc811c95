// What DefineProperties talks to, while an object is written and while it is read, and the switch that makes the
// writer store every property.
#pragma once

#include <string_view>

#include "platform/base/callable_ref.h"
#include "platform/components/persistent.h"
#include "platform/components/text/nodes.h"
#include "platform/os/bytes.h"

namespace velmora {

class TCollection;

// Defined properties are written after the published ones, in the order of the calls, if they have data. A name may
// hold dots. The callbacks are used before the call returns; one that is null makes the property read-only (a name
// that only old texts have) or write-only.
class TFiler {
public:
    using ReadProc = TCallableRef<void(const TValueNode&)>;
    using WriteProc = TCallableRef<TValueNode()>;

    virtual ~TFiler() = default;

    virtual void DefineProperty(std::string_view name, ReadProc read, WriteProc write, bool hasData) = 0;
    // Not written either when the ancestor's collection, if one is given, is equal.
    virtual void DefineCollection(std::string_view name, TCollection& collection, TCollection* ancestorCollection,
                                  bool hasData) = 0;
    void DefineBinaryProperty(std::string_view name, TCallableRef<void(ByteView)> read, TCallableRef<Bytes()> write,
                              bool hasData);
    void DefineInteger(std::string_view name, int& value, bool hasData);

    // The object that this one is written against; null when there is none, and while reading.
    virtual TPersistent* Ancestor() const { return nullptr; }
    template <class T>
    T* AncestorAs() const {
        return dynamic_cast<T*>(Ancestor());
    }
};

// While a section is open on this thread, no published property counts as default or as equal to its ancestor's:
// an undo snapshot must be able to put every value back. Sections nest.
void BeginStoreAllProperties();
void EndStoreAllProperties();
bool IsStoringAllProperties();

class StoreAllPropertiesSection {
public:
    StoreAllPropertiesSection() { BeginStoreAllProperties(); }
    StoreAllPropertiesSection(const StoreAllPropertiesSection&) = delete;
    StoreAllPropertiesSection& operator=(const StoreAllPropertiesSection&) = delete;
    ~StoreAllPropertiesSection() { EndStoreAllProperties(); }
};

}  // namespace velmora
