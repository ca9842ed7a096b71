# The instrumentation of a fuzz build, for every target of it: AddressSanitizer and Undefined-
# BehaviorSanitizer with libFuzzer's coverage, so that the fuzz targets link the layers' own
# targets (durnix_core, durnix_formats, durnix_batch, ...) built with it. Included by the root
# CMakeLists.txt before the layers are defined.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "DURNIX_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
endif()
if(DURNIX_SANITIZE OR DURNIX_TSAN)
  message(FATAL_ERROR "DURNIX_FUZZ brings its own sanitizers: leave DURNIX_SANITIZE and DURNIX_TSAN off")
endif()

# Every report of a sanitizer stops the run (no recovery), so that libFuzzer records it as a
# crash with its input. -O2 whatever the build type: the whole-program runs spend most of
# their time in the comparison tracing of small inlinable functions.
set(DURNIX_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g -O2 -UNDEBUG)
set(DURNIX_FUZZ_LINK_FLAGS -fsanitize=address,undefined)
# For a source coverage report of a corpus (the targets run it as files), instead of the
# sanitizers: `llvm-profdata merge` and `llvm-cov report` on the profiles of the runs.
option(DURNIX_FUZZ_COVERAGE "Build the fuzz targets for source coverage, without sanitizers" OFF)
if(DURNIX_FUZZ_COVERAGE)
  set(DURNIX_FUZZ_FLAGS -fprofile-instr-generate -fcoverage-mapping -g -O1 -UNDEBUG)
  set(DURNIX_FUZZ_LINK_FLAGS -fprofile-instr-generate)
endif()

# The layers get libFuzzer's coverage without its main; the fuzz targets link libFuzzer.
add_compile_options(${DURNIX_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
add_link_options(${DURNIX_FUZZ_LINK_FLAGS})
