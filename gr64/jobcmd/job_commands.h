// The job-command builder: the command texts of a job and its pages (job
// start, page start, page end) expanded from the command lists of the model
// description: literal command strings, option commands with the text of the
// option's current value, PJL lines and built-in functions for values that
// no value list holds. An expansion runs twice over one list: a length pass
// that only counts, and a text pass into a buffer of that length.
#pragma once

#include <string_view>
#include <vector>

#include "platform/win32.h"

struct DriverContext;
struct CmdTemplate;
struct CmdItem;
struct DescOptionNode;
struct OptionKey;

// The output of an expansion: a byte position and, in the text pass, the
// buffer with the length the length pass found. A text pass never writes
// beyond that length: an expansion that would is a failure.
struct JobCmdOut {
  char* buffer = nullptr;  // null in the length pass
  int capacity = 0;
  int position = 0;
  bool failed = false;
  bool Text() const { return buffer != nullptr; }
  // Appends bytes as they stand (command texts of the description).
  void Put(const char* bytes, size_t n);
  void Put(std::string_view s) { Put(s.data(), s.size()); }
  // Appends text that came from settings, names, paths or the user: control
  // characters become blanks and double quotes apostrophes, so the text
  // cannot end a quoted value or add a line.
  void PutValue(const char* bytes, size_t n);
  void PutValue(std::string_view s) { PutValue(s.data(), s.size()); }
  void PutNumber(LONG value);
};

// The three producers: flag 0 and no buffer measures (the length goes through
// `length`); a non-zero flag (the measured length) with a buffer of flag + 1
// bytes writes the text and a terminating zero. The length pass answers 1
// when the text is not empty, 0 when it is and -1 on failure; the text pass 0
// or -1.
int JobCmdJobStartText(DriverContext* ctx, int flag, char* buffer, int* length);
int JobCmdPageStartText(DriverContext* ctx, int flag, char* buffer, int* length);
int JobCmdPageEndText(DriverContext* ctx, int flag, char* buffer, int* length);
int JobCmdExpand(DriverContext* ctx, const CmdTemplate* t, int flag, char* buffer, int* length);

// Template choice and item walk; each answers the list's result (0, 1 or -1).
int JobCmdExpandTemplate(DriverContext* ctx, const CmdTemplate* t, JobCmdOut& out);
int JobCmdExpandList(DriverContext* ctx, const CmdItem* first, JobCmdOut& out);
int JobCmdOption(DriverContext* ctx, const CmdItem* item, JobCmdOut& out);

// Prefix, text and suffix; each absent part is skipped. The text is a command
// text of the description unless `valueText` says it came from elsewhere.
void JobCmdAppend(const DescOptionNode* node, const char* text, size_t n, JobCmdOut& out, bool valueText);
// The node's command prefix (0) or suffix (1), or null.
const char* JobCmdPairText(const DescOptionNode* node, size_t which);
// "@PJL SET " + name + " = " + value + " \r\n"; nothing without a name or a value.
void JobCmdSetLine(const char* name, const char* value, JobCmdOut& out);
// The scale pair of a numeric node's line (its last two numbers): the printer
// gets value x multiplier / divisor. A line without the pair (either number
// 0) sends the value as it stands, as the query library reads it. FALSE when
// the node holds no numeric data.
BOOL JobCmdScalePair(const DescOptionNode* node, UINT64* multiplier, UINT64* divisor);
// The command text of a stored value of an option (PickOne and Boolean), or null.
const char* JobCmdValueText(DriverContext* ctx, WORD optionId, DWORD storedValue);
// The description's node for an option command: the first node with the key
// symbol whose variant number is the item's or that answers every variant.
const DescOptionNode* DescFindOptionCommand(const DriverContext* ctx, int16_t symbol, int16_t subIndex);

// Built-in command functions (the key's special code); TRUE when the item is
// consumed (every listed code is, also when it writes nothing).
BOOL JobCmdBuiltin(DriverContext* ctx, const OptionKey* key, UINT64 value, const DescOptionNode* node,
                   JobCmdOut& out);
// The colour-profile file commands (special codes 101 and 102): TRUE when the
// key's code is one of them (the item is consumed, also when nothing is
// written), FALSE for any other code.
BOOL JobCmdColorProfile(DriverContext* ctx, const OptionKey* key, UINT64 value, const DescOptionNode* node,
                        JobCmdOut& out);
// Function 101: the profile file of the job's colour-matching mode.
void JobCmdColorProfilePath(DriverContext* ctx, const DescOptionNode* node, JobCmdOut& out);
// Function 102: the profile file of the node's kind of drawing object.
void JobCmdColorProfileByObject(DriverContext* ctx, const DescOptionNode* node, JobCmdOut& out);
// UTF-16 text of at most `maxChars` characters in the ANSI code page, at most
// `limitBytes` bytes (a double-byte character is never split).
std::vector<char> JobCmdAnsiText(const WCHAR* text, size_t maxChars, size_t limitBytes);
// The device-font id line and the font-substitution line.
void JobCmdDeviceFontLine(DriverContext* ctx, JobCmdOut& out);
void JobCmdSubstTableLine(DriverContext* ctx, const DescOptionNode* node, UINT64 value, JobCmdOut& out);

// One entry of the chapter pages of a document.
struct JobCmdChapterEntry {
  WORD page;
  WORD tray;  // a stored value of wdmChapterTray
  BYTE kind;
  BYTE copyMode;
  WCHAR range[16];  // page-range text of at most 15 characters
};
// The chapter lines of a document with `count` entries from `entry` and at
// most `trayMax` trays, after the node's true or false text.
using JobCmdChapterSource = bool (*)(DriverContext* ctx, int index, JobCmdChapterEntry* entry);
void JobCmdChapterLines(DriverContext* ctx, JobCmdChapterSource source, int count, int trayMax, bool duplex,
                        JobCmdOut& out);
