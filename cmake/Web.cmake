# The WebAssembly build of the program (em++ with emscripten's toolchain
# file): the same sources and the same `tintbrook` target, linked as a module
# that a page, a Web Worker or Node loads with createTintbrook() and runs with
# callMain() in its in-memory file system, once per job.

# Boost's errors and the program's own reports of bad input travel as C++
# exceptions; without them a bad option aborts the module. Boost must be
# built with the same flag.
set(TINTBROOK_WASM_EXCEPTIONS -fwasm-exceptions CACHE STRING
    "How C++ exceptions are compiled: -fwasm-exceptions or -fexceptions")
add_compile_options(${TINTBROOK_WASM_EXCEPTIONS})
add_link_options(${TINTBROOK_WASM_EXCEPTIONS})

# WebAssembly's 128-bit SIMD, which every current browser runs, for the
# recolouring kernel of pcx/Simd128Recolor.cpp (and wherever the compiler
# finds use for it). A module cannot choose its instructions at run time:
# for an engine without SIMD, build with TINTBROOK_WASM_SIMD=OFF, which
# leaves that kernel out and runs the portable one.
option(TINTBROOK_WASM_SIMD "Build the WebAssembly modules with 128-bit SIMD" ON)
if(TINTBROOK_WASM_SIMD)
  add_compile_options(-msimd128)
endif()

add_link_options(
  -sMODULARIZE=1 -sEXPORT_NAME=createTintbrook
  # main runs only when the caller asks, as often as it asks. The studio's
  # decode call (src/DecodeExport.cpp) hands its bytes over in HEAPU8; ENV
  # lets the caller choose a recolouring kernel (TINTBROOK_KERNEL) first.
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=callMain,FS,HEAPU8,ENV
  -sENVIRONMENT=web,worker,node
  # Large combines and images; growth stops at 2 GB.
  -sALLOW_MEMORY_GROWTH=1
  # Boost.Regex recurses as it matches: the 5 MB stack of emscripten 3.1,
  # stated, as newer versions give only 64 KB.
  -sTOTAL_STACK=5242880)
