// The OPC benchmark's cases, one function each, run by main in turn.
#pragma once

#include <atomic>

#include "bench/support/report.h"
#include "opc/interfaces/callbacks.h"

namespace velmora::bench {

// A client's sink that counts the values it is sent.
class CountingSink final : public IOPCDataCallback, public std::enable_shared_from_this<CountingSink> {
public:
    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override {
        return QueryOwnInterface(shared_from_this(), riid, *object);
    }
    HRESULT OnDataChange(std::uint32_t, std::uint32_t, HRESULT, HRESULT, const std::vector<std::uint32_t>& handles,
                         const std::vector<Variant>&, const std::vector<std::uint16_t>&, const std::vector<FILETIME>&,
                         const std::vector<HRESULT>&) override {
        sent += handles.size();
        return S_OK;
    }
    HRESULT OnReadComplete(std::uint32_t, std::uint32_t, HRESULT, HRESULT, const std::vector<std::uint32_t>&,
                           const std::vector<Variant>&, const std::vector<std::uint16_t>&, const std::vector<FILETIME>&,
                           const std::vector<HRESULT>&) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(std::uint32_t, std::uint32_t, HRESULT, const std::vector<std::uint32_t>&,
                            const std::vector<HRESULT>&) override {
        return S_OK;
    }
    HRESULT OnCancelComplete(std::uint32_t, std::uint32_t) override { return S_OK; }

    std::atomic<std::size_t> sent = 0;
};

void MeasureClientInputTurn(Report& report);
// AddItems and the subscription tick of the server over a plant of 50,000 points.
void MeasureServer(Report& report);
// The node's cycle time under sixteen clients of the real server, and the server's share of a core.
void MeasureServerLoad(Report& report);

}  // namespace velmora::bench
