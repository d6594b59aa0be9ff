// The seed-corpus driver: runs every fuzz target over each file of its corpus folder
// (CORPUS/<target>/), so that a reader that regresses on a seed or on a reproducer of
// an earlier finding fails the build's tests. A target with a mutator of its own also
// runs each seed once as the mutator changes it (seeded by the file's place, so every
// run is the same). Under the sanitizer build a memory error or undefined behaviour
// aborts the run.
//
//   fuzz_driver CORPUS [TARGET...]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_target.h"

namespace {

// The byte fallback of a mutator here: one byte changed, the same every time.
size_t FlipOneByte(uint8_t* data, size_t size, size_t)
{
    if (size > 0) data[size / 2] ^= 0x5A;
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    using namespace tv::fuzz;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS [TARGET...]\n", argv[0]);
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]);
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) names = TargetNames();
    PrepareWorld();
    int failures = 0;
    for (const std::string& name : names) {
        const FuzzFunction target = FindTarget(name);
        if (!target) {
            std::fprintf(stderr, "fuzz_driver: no target %s\n", name.c_str());
            ++failures;
            continue;
        }
        std::vector<fs::path> files;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(root / name, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "fuzz_driver: target %s has no seeds in %s\n", name.c_str(), (root / name).c_str());
            ++failures;
            continue;
        }
        const MutatorFunction mutator = FindMutator(name);
        unsigned mutation = 0;
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target(bytes.data(), bytes.size());
            ResetAfterInput();
            if (!mutator) continue;
            const size_t size = bytes.size();
            bytes.resize(size * 2 + 4096);
            bytes.resize(mutator(bytes.data(), size, bytes.size(), ++mutation, FlipOneByte));
            target(bytes.data(), bytes.size());
            ResetAfterInput();
        }
        std::printf("%-16s %zu inputs%s\n", name.c_str(), files.size(), mutator ? ", each also mutated once" : "");
    }
    return failures == 0 ? 0 : 1;
}
