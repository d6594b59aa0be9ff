// The libFuzzer entry point of one target, named at compile time (TV_FUZZ_NAME).
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const tv::fuzz::FuzzFunction s_Target = [] {
        tv::fuzz::FuzzFunction target = tv::fuzz::FindTarget(TV_FUZZ_NAME);
        if (!target) {
            std::fprintf(stderr, "no fuzz target %s\n", TV_FUZZ_NAME);
            std::abort();
        }
        tv::fuzz::PrepareWorld();
        return target;
    }();
    s_Target(data, size);
    tv::fuzz::ResetAfterInput();
    return 0;
}

#ifdef TV_FUZZ_CUSTOM_MUTATOR
// The target's own mutator, which falls back on libFuzzer's byte mutation.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    static const tv::fuzz::MutatorFunction s_Mutator = [] {
        tv::fuzz::PrepareWorld();
        return tv::fuzz::FindMutator(TV_FUZZ_NAME);
    }();
    if (!s_Mutator) return LLVMFuzzerMutate(data, size, maxSize);
    return s_Mutator(data, size, maxSize, seed, LLVMFuzzerMutate);
}
#endif
