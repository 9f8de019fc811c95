#include "server/interfaces/server_callback.h"

#include "platform/remote/interface.h"

namespace velmora {
namespace {

using Methods = MethodList<Method<201, &IVelServerCallback::OnMessage, CallStyle::Notice>>;

class VelServerCallbackProxy final : public Proxy<IVelServerCallback, Methods> {
    void OnMessage(std::int32_t senderId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                   const std::string& sParam) override {
        Call<&IVelServerCallback::OnMessage>(senderId, msg, wParam, lParam, sParam);
    }
};

}  // namespace

const InterfaceInfo& IVelServerCallback::Interface() {
    return VelServerCallbackProxy::Describe<VelServerCallbackProxy>("{B99CBF9C-FEA2-4457-BC11-133A60A01130}");
}

}  // namespace velmora
