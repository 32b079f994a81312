// The program that makes the test programs' shared precompiled header: it is
// compiled with the same options as every test file, so that each test
// program can read the header it made. It holds no test of its own.
#include <gtest/gtest.h>
