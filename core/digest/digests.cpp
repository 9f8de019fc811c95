#include "core/digest/digests.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/files/files.h"
#include "core/text/strings.h"
#include "platform/os/bytes.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using Word = std::uint32_t;

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kBlockWords = kBlockSize / sizeof(Word);
constexpr std::byte kEndMark{0x80};

struct Md5 {
    using State = Md5State;
    using Digest = Md5Digest;
    static constexpr bool kBigEndian = false;
    static constexpr State kStart{.words = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}};
    static constexpr int kSteps = 64;

    // The standard defines its constants as the first 32 bits of |sin(step + 1)|.
    static std::array<Word, kSteps> Sines() {
        std::array<Word, kSteps> sines;
        for (int step = 0; step < kSteps; ++step) sines[step] = std::ldexp(std::fabs(std::sin(step + 1.0)), 32);
        return sines;
    }

    static auto Mix(const std::array<Word, 4>& words, const std::array<Word, kBlockWords>& message) {
        constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
        static const std::array<Word, kSteps> kSines = Sines();
        auto [a, b, c, d] = words;
        for (int step = 0; step < kSteps; ++step) {
            const int round = step / 16;
            const Word mixes[] = {(b & c) | (~b & d), (b & d) | (c & ~d), b ^ c ^ d, c ^ (b | ~d)};
            const int indices[] = {step, 5 * step + 1, 3 * step + 5, 7 * step};
            const Word sum = a + mixes[round] + kSines[step] + message[indices[round] % kBlockWords];
            a = d;
            d = c;
            c = b;
            b += std::rotl(sum, kRotations[round][step % 4]);
        }
        return std::array{a, b, c, d};
    }
};

struct Sha1 {
    using State = Sha1State;
    using Digest = Sha1Digest;
    static constexpr bool kBigEndian = true;
    static constexpr State kStart{.words = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}};
    static constexpr int kSteps = 80;

    static auto Mix(const std::array<Word, 5>& words, const std::array<Word, kBlockWords>& message) {
        constexpr Word kRoundConstants[] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
        std::array<Word, kSteps> schedule;
        std::ranges::copy(message, schedule.begin());
        for (int step = kBlockWords; step < kSteps; ++step) {
            schedule[step] =
                std::rotl(schedule[step - 3] ^ schedule[step - 8] ^ schedule[step - 14] ^ schedule[step - 16], 1);
        }

        auto [a, b, c, d, e] = words;
        for (int step = 0; step < kSteps; ++step) {
            const int round = step / 20;
            const Word mixes[] = {(b & c) | (~b & d), b ^ c ^ d, (b & c) | (b & d) | (c & d), b ^ c ^ d};
            const Word sum = std::rotl(a, 5) + mixes[round] + e + schedule[step] + kRoundConstants[round];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = sum;
        }
        return std::array{a, b, c, d, e};
    }
};

// The two digests buffer and pad alike; they differ in how a block is mixed, and in byte order.
template <class Algorithm>
struct Hasher {
    using State = typename Algorithm::State;
    using Digest = typename Algorithm::Digest;

    static void Update(State& state, ByteView data) {
        while (!data.empty()) {
            const std::size_t used = state.length % kBlockSize;
            const std::size_t count = std::min(kBlockSize - used, data.size());
            std::copy_n(data.begin(), count, state.block.begin() + used);
            data = data.subspan(count);
            state.length += count;
            if (used + count == kBlockSize) Compress(state);
        }
    }

    static Digest Final(State& state) {
        const std::uint64_t bitCount = InOrder(state.length * 8);
        Update(state, BytesOf(kEndMark));
        while ((state.length + sizeof bitCount) % kBlockSize != 0) Update(state, BytesOf(std::byte{0}));
        Update(state, BytesOf(bitCount));

        for (Word& word : state.words) word = InOrder(word);
        const auto digest = std::bit_cast<Digest>(state.words);
        state = {};
        return digest;
    }

    static Digest Of(ByteView data) {
        State state = Algorithm::kStart;
        Update(state, data);
        return Final(state);
    }

    static Digest OfFile(const std::filesystem::path& path) {
        State state = Algorithm::kStart;
        SysReadFileBlocks(path, [&](std::string_view block) { Update(state, AsBytes(block)); });
        return Final(state);
    }

private:
    template <class Number>
    static Number InOrder(Number number) {
        return Algorithm::kBigEndian ? ByteSwapped(number) : number;
    }

    static void Compress(State& state) {
        auto message = std::bit_cast<std::array<Word, kBlockWords>>(state.block);
        for (Word& word : message) word = InOrder(word);
        const auto mixed = Algorithm::Mix(state.words, message);
        for (std::size_t i = 0; i < mixed.size(); ++i) state.words[i] += mixed[i];
    }
};

}  // namespace

Md5State& MD5Init(Md5State& state) {
    return state = Md5::kStart;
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
    return state = Sha1::kStart;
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
