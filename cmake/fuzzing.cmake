# The libFuzzer build of the fuzz targets (scripts/fuzz-build.sh): clang with
# -fsanitize=fuzzer on sources whose narrow literals are already Shift-JIS escapes
# (TV_ASCII_LITERALS), since clang takes narrow literals only as UTF-8.
option(TV_LIBFUZZER "Build the fuzz targets as libFuzzer programs (clang)" OFF)
option(TV_ASCII_LITERALS "Narrow literals are ASCII escapes: no execution character set" OFF)
# Off: coverage instrumentation only, so that libFuzzer's edge counts (-print_coverage=1)
# are the code's own and not also the never-taken report branches of the sanitizers'
# checks (fuzz/README.md).
option(TV_FUZZ_SANITIZERS "The libFuzzer programs run under ASan and UBSan" ON)
if(TV_LIBFUZZER AND TV_FUZZ_SANITIZERS)
  # Undefined behaviour stops the run, so the fuzzer keeps the input that caused it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TV_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
