#include "platform/os/random.h"

#include <sys/random.h>

#include <cstdlib>
#include <limits>
#include <random>

#include "platform/os/system_call.h"

namespace velmora {
namespace {

struct KernelGenerator {
    using result_type = std::uint32_t;

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    result_type operator()() const {
        result_type word = 0;
        FillRandom(std::as_writable_bytes(std::span{&word, 1}));
        return word;
    }
};

}  // namespace

void FillRandom(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = Uninterrupted([&] { return ::getrandom(bytes.data(), bytes.size(), 0); });
        // Only a kernel without the call refuses it, and going on would hand out secrets that can be guessed.
        if (count < 0) std::abort();
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
}

std::uint32_t RandomBelow(std::uint32_t bound) {
    if (bound == 0) return 0;
    KernelGenerator generator;
    return std::uniform_int_distribution<std::uint32_t>{0, bound - 1}(generator);
}

std::string RandomText(std::string_view alphabet, std::size_t length) {
    if (alphabet.empty()) return {};
    std::string text(length, '\0');
    for (char& character : text) character = alphabet[RandomBelow(static_cast<std::uint32_t>(alphabet.size()))];
    return text;
}

int Rand() {
    thread_local std::minstd_rand generator{KernelGenerator{}()};
    return std::uniform_int_distribution{0, kRandMax}(generator);
}

}  // namespace velmora
