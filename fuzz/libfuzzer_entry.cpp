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
