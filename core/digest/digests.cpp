#include "core/digest/digests.h"

#include <openssl/evp.h>

#include <new>

#include "core/files/files.h"
#include "core/text/strings.h"
#include "platform/os/bytes.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct Md5 {
    using State = Md5State;
    using Digest = Md5Digest;
    static const EVP_MD* Algorithm() { return EVP_md5(); }
};

struct Sha1 {
    using State = Sha1State;
    using Digest = Sha1Digest;
    static const EVP_MD* Algorithm() { return EVP_sha1(); }
};

template <class Kind>
struct Hasher {
    using State = typename Kind::State;
    using Digest = typename Kind::Digest;

    static State& Init(State& state) {
        state.context.reset(EVP_MD_CTX_new());
        if (!state.context || EVP_DigestInit_ex(Context(state), Kind::Algorithm(), nullptr) != 1) {
            state.context.reset();
            throw std::bad_alloc{};
        }
        return state;
    }

    static void Update(State& state, ByteView data) {
        if (!state.context) Init(state);
        if (!data.empty()) EVP_DigestUpdate(Context(state), data.data(), data.size());
    }

    static Digest Final(State& state) {
        if (!state.context) Init(state);
        Digest digest{};
        EVP_DigestFinal_ex(Context(state), reinterpret_cast<unsigned char*>(digest.data()), nullptr);
        state.context.reset();
        return digest;
    }

    static Digest Of(ByteView data) {
        State state;
        Update(state, data);
        return Final(state);
    }

    static Digest OfFile(const std::filesystem::path& path) {
        State state;
        Init(state);
        SysReadFileBlocks(path, [&](std::string_view block) { Update(state, AsBytes(block)); });
        return Final(state);
    }

private:
    static EVP_MD_CTX* Context(State& state) { return static_cast<EVP_MD_CTX*>(state.context.get()); }
};

}  // namespace

void DigestContextFree::operator()(void* context) const {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context));
}

Md5State& MD5Init(Md5State& state) {
    return Hasher<Md5>::Init(state);
}

void MD5Update(Md5State& state, ByteView data) {
    Hasher<Md5>::Update(state, data);
}

Md5Digest MD5Final(Md5State& state) {
    return Hasher<Md5>::Final(state);
}

Md5Digest MD5(ByteView data) {
    return Hasher<Md5>::Of(data);
}

Md5Digest MD5String(std::string_view text) {
    return MD5(AsBytes(text));
}

Md5Digest MD5File(const std::filesystem::path& path) {
    return Hasher<Md5>::OfFile(path);
}

std::string MD5ToStr(const Md5Digest& digest) {
    return ToLowerAscii(StrBinToHex(digest));
}

Sha1State& SHA1Init(Sha1State& state) {
    return Hasher<Sha1>::Init(state);
}

void SHA1Update(Sha1State& state, ByteView data) {
    Hasher<Sha1>::Update(state, data);
}

Sha1Digest SHA1Final(Sha1State& state) {
    return Hasher<Sha1>::Final(state);
}

Sha1Digest SHA1(ByteView data) {
    return Hasher<Sha1>::Of(data);
}

Sha1Digest SHA1String(std::string_view text) {
    return SHA1(AsBytes(text));
}

Sha1Digest SHA1File(const std::filesystem::path& path) {
    return Hasher<Sha1>::OfFile(path);
}

std::string SHA1ToStr(const Sha1Digest& digest) {
    return StrBinToHex(digest);
}

}  // namespace velmora
