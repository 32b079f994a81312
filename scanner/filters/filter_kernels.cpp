// The 5 x 5 kernels of the averaging and MTF filters, written as five rows of
// five weights (two lines above to two lines below), then the divisor.
#include "scanner/filters/filter_tables.h"

// Weights only in the centre column, rows -2..+2.
#define SCN_COLUMN(a, b, c, d, e) 0, 0, a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d, 0, 0, 0, 0, e, 0, 0

// Each divisor equals the sum of its weights, which keeps an even area unchanged; kernel 1 sums to
// 16, for example. Kernels 7 to 12 have negative outer weights, so a quotient can leave 0-255:
// with 255 two lines above and below and 0 elsewhere, kernel 7 gives -510 / 20.
SCN_FILTER_TABLE const ScnKernel kScnAverageKernelTable[kScnAverageKernels] = {
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
    {{0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 2, 4, 2, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0}, 16},
    {{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, 16},
    {{1, 2, 2, 2, 1, 1, 4, 4, 4, 1, 2, 4, 8, 4, 2, 1, 4, 4, 4, 1, 1, 2, 2, 2, 1}, 64},
    {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 26},
    {{SCN_COLUMN(0, 1, 1, 0, 0)}, 2},
    {{SCN_COLUMN(0, 1, 2, 1, 0)}, 4},
    {{SCN_COLUMN(-1, 5, 12, 5, -1)}, 20},
    {{SCN_COLUMN(-2, 7, 18, 7, -2)}, 28},
    {{SCN_COLUMN(-2, 6, 16, 6, -2)}, 24},
    {{SCN_COLUMN(-3, 7, 20, 7, -3)}, 28},
    {{SCN_COLUMN(-2, 5, 14, 5, -2)}, 20},
    {{SCN_COLUMN(-3, 6, 18, 6, -3)}, 24},
};

// First set: rows -2 and +2 are zero, rows -1 and +1 are equal.
#define SCN_MTF_FIRST(a0, a1, a2, a3, a4, b0, b1, b2, b3, b4) \
  { {0, 0, 0, 0, 0, a0, a1, a2, a3, a4, b0, b1, b2, b3, b4, a0, a1, a2, a3, a4, 0, 0, 0, 0, 0}, 0 }

// Entries stand two to a row, so the third row starts with kernel 4. Kernel 0 is all zeros and
// gives 0 for any pixels. The divisors are 0 and must not be divided by.
SCN_FILTER_TABLE const ScnKernel kScnMtfFirstKernelTable[kScnMtfFirstKernels] = {
    SCN_MTF_FIRST(0, 0, 0, 0, 0, 0, 0, 0, 0, 0),        SCN_MTF_FIRST(0, 0, 0, 0, 0, -1, 0, 2, 0, -1),
    SCN_MTF_FIRST(0, -2, 0, -2, 0, -2, -3, 18, -3, -2), SCN_MTF_FIRST(0, -2, 0, -2, 0, -3, -4, 26, -4, -3),
    SCN_MTF_FIRST(0, -1, 0, -1, 0, 0, -1, 6, -1, 0),    SCN_MTF_FIRST(0, -1, 0, -1, 0, -1, -1, 8, -1, -1),
    SCN_MTF_FIRST(0, -1, 0, -1, 0, -1, -2, 10, -2, -1), SCN_MTF_FIRST(0, -1, 0, -1, 0, -1, -3, 12, -3, -1),
    SCN_MTF_FIRST(0, -1, 0, -1, 0, -1, -4, 14, -4, -1), SCN_MTF_FIRST(0, -2, 0, -2, 0, -1, -3, 16, -3, -1),
    SCN_MTF_FIRST(0, -1, 0, -1, 0, 0, -1, 6, -1, 0),
};

// The weights of each kernel sum to 0, so an area without vertical change gives 0. Lines of 100,
// 120 and 100 under kernel 1 give -100 + 240 - 100 = 40.
SCN_FILTER_TABLE const ScnKernel kScnMtfSecondKernelTable[kScnMtfSecondKernels] = {
    {{SCN_COLUMN(0, 0, 0, 0, 0)}, 0},      {{SCN_COLUMN(0, -1, 2, -1, 0)}, 0},
    {{SCN_COLUMN(-1, 0, 2, 0, -1)}, 0},    {{SCN_COLUMN(-1, -1, 4, -1, -1)}, 0},
    {{SCN_COLUMN(-1, -2, 6, -2, -1)}, 0},  {{SCN_COLUMN(-1, -3, 8, -3, -1)}, 0},
    {{SCN_COLUMN(-1, -4, 10, -4, -1)}, 0}, {{SCN_COLUMN(-2, -3, 10, -3, -2)}, 0},
    {{SCN_COLUMN(-1, -5, 12, -5, -1)}, 0}, {{SCN_COLUMN(-3, -4, 14, -4, -3)}, 0},
};
