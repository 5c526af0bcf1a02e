# Cross-compiles for 64-bit ARM Linux (AArch64) with Debian's cross compilers
# (package g++-aarch64-linux-gnu), against their own C library in
# /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs are linked statically, C library and all: a release runs on
# any AArch64 Linux, and under qemu-user it needs no loader and no library
# of this machine. (A dynamic program run with `qemu-aarch64 -L
# /usr/aarch64-linux-gnu` takes the cross package's loader, which searches
# /lib/aarch64-linux-gnu before its own folder; where Debian's arm64 C
# library is installed there, that loader meets another C library's build
# and spins at the first thread it starts.)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The programs built run on this machine under qemu-user: CMake's test
# discovery, ctest and the tests' own child processes start them through it,
# so no binfmt registration is needed. (A full path: the tests start it
# without a search of PATH.)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64)
