// Stands in for libFuzzer in ordinary builds: gives a fuzz target every file of its corpus, the seeds and the inputs
// that once failed, and every truncation of the short ones.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::size_t kLongestTruncation = 256;

void Replay(const std::filesystem::path& path) {
    std::cout << path.string() << std::endl;
    std::ifstream file{path, std::ios::binary};
    const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>{file}, {}};
    LLVMFuzzerTestOneInput(input.data(), input.size());
    for (std::size_t size = 0; size < input.size() && size <= kLongestTruncation; ++size) {
        // A copy of its own, so that the sanitizers see a read past its end.
        const std::vector<std::uint8_t> start{input.data(), input.data() + size};
        LLVMFuzzerTestOneInput(start.data(), start.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER\n";
        return 2;
    }
    for (const auto& entry : std::filesystem::directory_iterator{argv[1]}) Replay(entry.path());
}
