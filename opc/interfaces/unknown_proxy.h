// For the sources that describe the OPC interfaces: every proxy forwards QueryInterface, method 0, to its object.
#pragma once

#include "opc/interfaces/types.h"
#include "platform/remote/interface.h"

namespace velmora {

using UnknownMethods = MethodList<Method<0, &IUnknown::QueryInterface>>;

template <class I, class Methods>
class UnknownProxy : public Proxy<I, Methods> {
public:
    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> ppvObject) override {
        return this->template Call<&IUnknown::QueryInterface>(riid, ppvObject);
    }
};

}  // namespace velmora
