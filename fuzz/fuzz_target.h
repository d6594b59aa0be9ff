#pragma once
// A fuzz target: one reader of outside bytes, given one input, with the signature of
// the libFuzzer entry point. In the normal build all targets join one driver that runs
// each over its seed corpus (fuzz/corpus/<name>/); in a libFuzzer build each target is
// a program of its own whose LLVMFuzzerTestOneInput is that target (libfuzzer_entry.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::fuzz {

using FuzzFunction = int (*)(const uint8_t* data, size_t size);
// The table of targets; answers true so that a registration can initialise a constant.
bool Register(const char* name, FuzzFunction function);
// The target of that name, or null.
FuzzFunction FindTarget(const std::string& name);
std::vector<std::string> TargetNames();

// A target's own mutator, with the signature of libFuzzer's custom mutator and the
// byte mutation to fall back on (libFuzzer's LLVMFuzzerMutate, or a plain one in the
// seed driver): changes the input in place within maxSize and returns its new size.
using ByteMutator = size_t (*)(uint8_t* data, size_t size, size_t maxSize);
using MutatorFunction = size_t (*)(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                                   ByteMutator fallback);
bool RegisterMutator(const char* name, MutatorFunction function);
// The mutator of that target, or null (plain byte mutation).
MutatorFunction FindMutator(const std::string& name);

} // namespace tv::fuzz

// Defines a target with the libFuzzer entry point's signature and registers it by name.
#define TV_FUZZ_TARGET(name)                                                                    \
    static int TvFuzz_##name(const uint8_t* data, size_t size);                                 \
    [[maybe_unused]] static const bool s_bTvFuzzRegistered_##name =                             \
        ::tv::fuzz::Register(#name, TvFuzz_##name);                                             \
    static int TvFuzz_##name(const uint8_t* data, size_t size)
