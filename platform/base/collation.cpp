#include "platform/base/collation.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {
namespace {

constexpr std::string_view kDigitsAndLetters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГҐДЂЃЕЁЄЖЗЅИІЇЙЈКЛЉМНЊОПРСТЋЌУЎФХЦЧЏШЩЪЫЬЭЮЯ"_cp;
constexpr std::size_t kCharacterCount = 256;

// Each character's place in the order; both cases of a letter share one.
class Weights {
public:
    Weights() {
        for (std::size_t code = 0; code < kCharacterCount; ++code) {
            const char upper = ToUpper(static_cast<char>(code));
            const std::size_t place = kDigitsAndLetters.find(upper);
            const bool symbol = place == std::string_view::npos;
            weights_[code] = static_cast<int>(symbol ? static_cast<unsigned char>(upper) : kCharacterCount + place);
        }
    }

    int Of(char character) const { return weights_[static_cast<unsigned char>(character)]; }

private:
    std::array<int, kCharacterCount> weights_{};
};

const Weights& TheWeights() {
    static const Weights weights;
    return weights;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
    const Weights& weights = TheWeights();
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const int difference = weights.Of(a[i]) - weights.Of(b[i])) return difference < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareStr(std::string_view a, std::string_view b) {
    if (const int order = CompareText(a, b)) return order;
    const char* const difference = std::ranges::mismatch(a, b).in1;
    if (difference == a.end()) return 0;
    return *difference == ToUpper(*difference) ? 1 : -1;
}

std::size_t CaselessHash::operator()(std::string_view text) const {
    constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325;
    constexpr std::uint64_t kFnvPrime = 0x100000001B3;
    const Weights& weights = TheWeights();
    std::uint64_t hash = kFnvOffset;
    for (const char c : text) hash = (hash ^ static_cast<std::uint64_t>(weights.Of(c))) * kFnvPrime;
    return hash;
}

}  // namespace velmora
