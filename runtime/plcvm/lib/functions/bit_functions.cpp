// Host functions on the bits and halves of words, and the conversions between degrees and radians.

#include <bit>

#include "runtime/plcvm/lib/functions/function_tables.h"

namespace velmora::vm {
namespace {

using Id = VmHostFunctionId;
using Word = std::uint32_t;
using HalfWord = std::uint16_t;

constexpr int kWordBits = 32;
constexpr int kHalfWordBits = 16;
constexpr int kByteBits = 8;

// No bit for a negative position. An INT is widened with its sign, so its positions 16 to 31 read as the sign.
Word BitAt(Call& call, Dint position) {
    if (position >= 0) return Word{1} << (position % kWordBits);
    call.Fail(VmErrorCode::InvalidParameter);
    return 0;
}

template <class T>
Bool TestBit(Call& call, T value, Dint position) {
    return (static_cast<Word>(value) & BitAt(call, position)) != 0;
}

template <class T>
T LoadBit(Call& call, T value, Dint position, Bool on) {
    const Word bit = BitAt(call, position);
    return static_cast<T>(on ? static_cast<Word>(value) | bit : static_cast<Word>(value) & ~bit);
}

template <class T, Bool kOn>
T ForceBit(Call& call, T value, Dint position) {
    return LoadBit(call, value, position, kOn);
}

template <class T>
T ToggleBit(Call& call, T value, Dint position) {
    return static_cast<T>(static_cast<Word>(value) ^ BitAt(call, position));
}

void PackBits(Call& call) {
    Word bits = 0;
    for (int i = 0; i < kHalfWordBits; ++i) bits |= Word{call.Inputs()[i].Get<Bool>()} << i;
    call.SetOutputs(static_cast<Int>(bits));
}

void UnpackBits(Call& call) {
    const Word bits = call.Inputs().front().Get<HalfWord>();
    for (int i = 0; i < kHalfWordBits; ++i) call.Outputs()[i].Set<Bool>(((bits >> i) & 1) != 0);
}

template <class T>
T PackHalves(HalfWord low, HalfWord high) {
    return std::bit_cast<T>(Word{high} << kHalfWordBits | low);
}

std::tuple<Int, Int> UnpackHalves(Word bits) {
    return {static_cast<Int>(bits), static_cast<Int>(bits >> kHalfWordBits)};
}

HalfWord SwapBytes(HalfWord bits) {
    return std::rotl(bits, kByteBits);
}

Word SwapHalves(Word bits) {
    return std::rotl(bits, kHalfWordBits);
}

template <class T>
T Degrees(T radians) {
    return radians * static_cast<T>(57.29577951308232);
}

template <class T>
T Radians(T degrees) {
    return degrees * static_cast<T>(0.017453292519943295);
}

constexpr Function kFunctions[] = {
    Declare<TestBit<Int>>(Id::BitTestInt),
    Declare<TestBit<Dint>>(Id::BitTestDint),
    Declare<ForceBit<Int, true>>(Id::BitSetInt),
    Declare<ForceBit<Dint, true>>(Id::BitSetDint),
    Declare<ForceBit<Int, false>>(Id::BitClearInt),
    Declare<ForceBit<Dint, false>>(Id::BitClearDint),
    Declare<LoadBit<Int>>(Id::BitLoadInt),
    Declare<LoadBit<Dint>>(Id::BitLoadDint),
    Declare<ToggleBit<Int>>(Id::BitToggleInt),
    Declare<ToggleBit<Dint>>(Id::BitToggleDint),
    {.id = Underlying(Id::BitPackInt), .body = PackBits, .inputs = kHalfWordBits, .outputs = 1},
    {.id = Underlying(Id::BitUnpackInt), .body = UnpackBits, .inputs = 1, .outputs = kHalfWordBits},
    Declare<PackHalves<Dint>>(Id::PackDint),
    Declare<UnpackHalves>(Id::UnpackDint),
    Declare<SwapBytes>(Id::SwapInt),
    Declare<SwapHalves>(Id::SwapDint),
    Declare<PackHalves<Real>>(Id::PackReal),
    Declare<UnpackHalves>(Id::UnpackReal),
    Declare<Degrees<Real>>(Id::DegReal),
    Declare<Degrees<Lreal>>(Id::DegLreal),
    Declare<Radians<Real>>(Id::RadReal),
    Declare<Radians<Lreal>>(Id::RadLreal),
};

}  // namespace

std::span<const Function> BitFunctions() {
    return kFunctions;
}

}  // namespace velmora::vm
