// Diagrams drawn at random, right and wrong, compile to the images and messages they always have: each diagram's
// outcome is kept as a digest in digests.txt. VELMORA_UPDATE_DIGESTS=1 writes the file anew, for a change that is
// meant to change what the compiler makes or says.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <random>
#include <sstream>

#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/model/language/messages.h"
#include "platform/base/format.h"
#include "runtime/plcvm/lib/image/image.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

constexpr int kDiagrams = 300;
constexpr int kGrid = 6;      // cells each way that elements are placed in, so that many overlap
constexpr int kSpread = 400;  // the square that free lines and crossings lie in
constexpr std::string_view kFunctions[] = {"ADD_INT", "SUB_INT", "MUL_INT", "MAX_INT"};

class Digest {
public:
    void Add(std::string_view text) {
        for (const char c : text) Byte(static_cast<unsigned char>(c));
        Byte(0);
    }
    void Add(std::span<const std::byte> bytes) {
        for (const std::byte b : bytes) Byte(static_cast<unsigned char>(b));
    }
    std::uint64_t Value() const { return value_; }

private:
    void Byte(unsigned char c) { value_ = (value_ ^ c) * 1099511628211ULL; }
    std::uint64_t value_ = 1469598103934665603ULL;
};

// One diagram, its compilation's result, image and every message with its place.
std::string Outcome(std::mt19937& dice) {
    const auto roll = [&](int sides) { return static_cast<int>(dice() % static_cast<unsigned>(sides)); };
    ProgramBuilder program;
    UnitBuilder main = program.Main();
    for (int v = 0; v < 8; ++v) main.Var(Format("v%d", v), "INT");
    main.Var("t0", "TON").Var("b0", "BOOL");
    DiagramBuilder diagram{program.Program()};
    std::vector<TIecPinnedElement*> pinned;
    const int elements = 3 + roll(14);
    for (int i = 0; i < elements; ++i) {
        const TPoint cell{roll(kGrid), roll(kGrid)};
        switch (roll(9)) {
            case 0:
            case 1: pinned.push_back(&diagram.Var(Format("v%d", roll(8)), cell)); break;
            case 2:
            case 3: pinned.push_back(&diagram.Function(kFunctions[roll(4)], cell)); break;
            case 4: pinned.push_back(&diagram.Block("TON", roll(2) != 0 ? "t0" : "", cell)); break;
            case 5: diagram.Crossing({roll(kSpread), roll(kSpread)}); break;
            case 6: {
                // Rolled one after the other, as a call's arguments may be taken in any order.
                const TPoint to{roll(kSpread), roll(kSpread)};
                const TPoint from{roll(kSpread), roll(kSpread)};
                diagram.Line(from, to);
                break;
            }
            case 7: pinned.push_back(&diagram.Return(cell)); break;
            default: pinned.push_back(&diagram.Var("b0", cell)); break;
        }
    }
    const int wires = pinned.empty() ? 0 : roll(12);
    for (int w = 0; w < wires; ++w) {
        TIecPinnedElement& from = *pinned[roll(static_cast<int>(pinned.size()))];
        TIecPinnedElement& to = *pinned[roll(static_cast<int>(pinned.size()))];
        const int output = 1 + roll(2);
        const int input = 1 + roll(2);
        try {
            diagram.Wire(from, output, to, input);
        } catch (const std::exception&) {
            // A pin that the element lacks: no line.
        }
    }
    program.Main().Diagram(diagram.Text());
    program.Program().CompilerParams = kDefaultCompilerParams;
    Bytes image;
    ClearCompilerMessages();
    const TCompileResult result = CompileUnitForDebug(&program.Program(), image);
    if (image.size() >= sizeof(SicHeader)) {
        // The moment of compiling is the one thing that may differ.
        const std::size_t at = offsetof(SicHeader, timeStamp);
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(at), sizeof(double), std::byte{});
    }
    Digest imageDigest;
    imageDigest.Add(image);
    Digest messages;
    for (const TCompileMessage& message : GetCompilerMessages()) {
        messages.Add(CompilerMessageToStr(message));
        messages.Add(message.location);
        messages.Add(message.elementName);
        messages.Add(message.token);
        messages.Add(Format("%d %d %d", message.line, message.column, static_cast<int>(message.sourceKind)));
    }
    return Format("%d %d %s %s", static_cast<int>(result), static_cast<int>(image.size()),
                  std::to_string(imageDigest.Value()), std::to_string(messages.Value()));
}

TEST(FbdDigests, RandomDiagramsCompileToWhatTheyAlwaysDid) {
    RegisterFbdLanguage();
    std::mt19937 dice{1};
    std::vector<std::string> outcomes;
    for (int i = 0; i < kDiagrams; ++i) outcomes.push_back(Outcome(dice));
    if (std::getenv("VELMORA_UPDATE_DIGESTS") != nullptr) {
        std::ofstream out{VELMORA_FBD_DIGESTS, std::ios::binary};
        for (const std::string& outcome : outcomes) out << outcome << '\n';
    }
    std::ifstream in{VELMORA_FBD_DIGESTS, std::ios::binary};
    std::vector<std::string> stored;
    for (std::string line; std::getline(in, line);) stored.push_back(line);
    ASSERT_EQ(stored.size(), outcomes.size());
    int compiled = 0;
    for (int i = 0; i < kDiagrams; ++i) {
        EXPECT_EQ(outcomes[i], stored[i]) << "diagram " << i;
        compiled += outcomes[i].starts_with("0 ");
    }
    // Enough of them good and enough faulty for the digests to mean something.
    EXPECT_GT(compiled, kDiagrams / 10);
    EXPECT_LT(compiled, kDiagrams * 9 / 10);
}

}  // namespace
}  // namespace velmora::test
