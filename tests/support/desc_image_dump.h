// A decoder of relocated compiled descriptions for tests: it walks every record
// reachable from the header, written from the record layouts, and prints what it
// finds as text without addresses, so that two blocks with the same content give
// the same text wherever they lie.
#pragma once

#include <string>

struct CompiledDescription;

std::string DescDumpImage(const CompiledDescription* block);
// One rule program as "kind:value kind:value ...".
std::string DescDumpProgram(const unsigned char* program);
