// The seed-corpus driver: runs every fuzz target over each file of its corpus folder
// (CORPUS/<target>/), so that a reader that regresses on a seed or on a reproducer of
// an earlier finding fails the build's tests. Under the sanitizer build a memory error
// or undefined behaviour aborts the run.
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
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target(bytes.data(), bytes.size());
            ResetAfterInput();
        }
        std::printf("%-16s %zu inputs\n", name.c_str(), files.size());
    }
    return failures == 0 ? 0 : 1;
}
