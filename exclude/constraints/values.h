// Value words and numbers of the constraint interface: PJL text into driver
// values and back, through a variable's value list or the model
// description's node of its option, and the answers of the value queries.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;
struct PjlVariable;
struct ExcSession;
struct ExcText;

const DescOptionNode* ExcFindOptionNode(const DriverContext* ctx, DWORD optionId, DWORD subId);

// Decimal text into a number: an optional sign and digits, nothing else;
// false for any other text or a number beyond 32 bits.
bool ExcParseDecimal(const char* text, INT64* out);

INT32 ExcParseValue(DriverContext* ctx, const PjlVariable* variable, const char* text);
INT32 ExcWordToValue(const PjlVariable* variable, const char* word);
INT32 ExcTextToNumber(const PjlVariable* variable, const char* text);
// The needed size (with the NUL), 0 when there is nothing to write; the text
// is written only when it fits `size`.
UINT ExcFormatValue(const PjlVariable* variable, INT32 value, UINT size, char* dest,
                    const ExcSession* session);
UINT ExcFindValueRecordText(const ExcSession* session, const PjlVariable* variable, INT32 value, UINT size,
                            char* dest, bool wantName, int* index);
UINT ExcNumberToText(const PjlVariable* variable, INT32 value, UINT size, char* dest,
                     const ExcSession* session);

INT32 ExcParseNodeValue(DriverContext* ctx, const DescOptionNode* node, UINT64 kind, const char* text);
UINT ExcFormatNodeValue(DriverContext* ctx, const DescOptionNode* node, INT64 value, UINT64 kind, UINT size,
                        char* dest);

// Append a converted value to a text; 0, or -1 when nothing could be
// appended (no text for the value, or no memory).
int ExcAppendNodeValue(ExcText* text, DriverContext* ctx, const DescOptionNode* node, INT64 value,
                       UINT64 kind);
int ExcAppendVariableName(ExcText* text, const ExcSession* session, const PjlVariable* variable, INT32 value);
int ExcAppendEnumWord(ExcText* text, const ExcSession* session, const PjlVariable* variable, INT32 value);
int ExcAppendNumber(ExcText* text, const ExcSession* session, const PjlVariable* variable, INT32 value);

// The command texts of a node around its value; empty strings when absent.
const char* ExcNodeCommandBefore(const DescOptionNode* node);
const char* ExcNodeCommandAfter(const DescOptionNode* node);

// The value queries (buffer protocol of the exports).
int ExcQueryCommandValue(ExcSession* session, const char* name, DWORD flag, DWORD size, char* buffer,
                         DWORD* out);
int ExcQueryPrinterOption(ExcSession* session, const char* name, DWORD size, char* buffer, DWORD* out);
int ExcQueryPrinterValue(ExcSession* session, const char* name, DWORD size, char* buffer, DWORD* out);
int ExcQueryWaterMarkList(ExcSession* session, DWORD selector, DWORD size, char* buffer, DWORD* out);
int ExcBuildWaterMarkEntry(ExcText* text, DriverContext* ctx, DWORD selector);
