// What most test files include, read once per test program from a
// precompiled header (KELP_PRECOMPILE_TESTS) rather than once per file.
// Each test file still includes what it uses; a build behind a compiler
// cache (where the header is off) shows a file that forgets one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
