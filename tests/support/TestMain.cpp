// The main of every test binary: GoogleTest's own, except that on Windows
// the binaries print their reports with bare line feeds. CMake's test
// discovery reads the list of tests line by line and would keep a carriage
// return in every name.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
