// The shared name, symbol and message tables and their lookups.
//
// NAME table: the symbolic names that the model description and the property
// sheets use for options, dialogs, dialog items and message-box buttons, each
// with a symbol number and (for options) the option id.
// Value-symbol table: the names of option values: option, choice id and
// stored value. Resource-symbol table: the same layout; records with option 0
// name plain resources (strings, pictures).
// Message table: the messages that alert rules name.
//
// All names are ANSI and compared byte by byte (case-sensitive); numbers are
// compared as 16-bit values. The lookups work without a context; a context's
// tables are the same static tables.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct TableDescriptor;

struct NameRecord {
  WORD optionId;  // 0 for names that are no option key
  WORD symbol;
  DWORD zero;
  const char* name;
};

struct SymbolRecord {
  WORD optionId;
  WORD optionSymbol;  // symbol number of the option
  WORD choice;        // the value's number: its user-interface choice
  WORD zero;
  DWORD flag;  // 1 in every value-symbol record
  DWORD zero2;
  const char* name;
  DWORD value;  // the stored value
  DWORD zero3;
};

struct MessageRecord {
  WORD id;
  WORD textId;      // string id of the message text in the user-interface resource library
  DWORD captionId;  // 0: the printer's name is the caption
  const char* name;
  UINT64 zero;
};

static_assert(sizeof(void*) != 8 ||
                  (sizeof(NameRecord) == 16 && sizeof(SymbolRecord) == 32 && sizeof(MessageRecord) == 24),
              "record layouts of the shared tables");

// The four tables as the root reaches them.
const TableDescriptor* TblNameTable();
const TableDescriptor* TblValueSymbolTable();
const TableDescriptor* TblResourceSymbolTable();
const TableDescriptor* TblMessageTable();

// NAME table.
const NameRecord* TblFindNameBySymbol(const DriverContext* context, WORD symbol);
const NameRecord* TblFindNameByText(const DriverContext* context, const char* name);

// Value and resource symbols: the value-symbol table first, then the
// resource-symbol table.
const SymbolRecord* TblFindSymbolByChoice(const DriverContext* context, WORD optionId, WORD choice);
const SymbolRecord* TblFindSymbolByName(const DriverContext* context, const char* name);

// Message table.
UINT TblGetMessageCount(const DriverContext* context);
const MessageRecord* TblGetMessage(const DriverContext* context, UINT index);
const MessageRecord* TblFindMessage(const DriverContext* context, WORD id);
const MessageRecord* TblFindMessageByName(const DriverContext* context, const char* name);

// The symbol number that the NAME table gives an option key with a name of its
// own (0 for an id that has no key). The two ranges (501-2060, 2101-2534) stay
// clear of the dialogs' own numbers 381-459 (dialog_table.def), which the
// rule lookups take as option numbers too.
constexpr WORD TblOptionSymbol(UINT optionId) {
  if (optionId >= 1 && optionId <= 1560) return static_cast<WORD>(500 + optionId);
  if (optionId >= 10001 && optionId <= 10434) return static_cast<WORD>(2100 + (optionId - 10000));
  return 0;
}
// The option id whose own symbol the number is (the inverse of
// TblOptionSymbol); 0 for a number outside the two ranges.
constexpr WORD TblSymbolOption(UINT symbol) {
  if (symbol >= 501 && symbol <= 2060) return static_cast<WORD>(symbol - 500);
  if (symbol >= 2101 && symbol <= 2534) return static_cast<WORD>(10000 + (symbol - 2100));
  return 0;
}
