// The device code string kept in kdmOther when the device has not answered.
#pragma once

#include <cstdint>

// Length of the device code string (hexadecimal digits, no terminator).
inline constexpr int kOtherCodeLength = 14;

// The default code string of a driver type: one for type 0, one for every other type.
const char* TblGetOtherCode(uint32_t driverType);

// Printer memory (kdmPrinterMemory) from which the large-memory digits apply.
inline constexpr uint32_t kOtherLargeMemory = 96;
// The two-digit values written over characters 7-8 and 13-14 (1-based) of the
// code with large memory.
inline constexpr char kOtherLargeMemoryDigits78[3] = "60";
inline constexpr char kOtherLargeMemoryDigits1314[3] = "01";

// Fills buffer (size bytes, zero-filled first) with the default code string of
// the driver type, patched for large memory. The copy is cut to size - 1 bytes.
void LkpBuildDefaultOtherCode(char* buffer, int size, uint32_t driverType, uint32_t printerMemory);
