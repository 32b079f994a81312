// Integer geometry of text: scaled font metrics, vector lengths, the angle of
// a baseline in whole degrees, and sine and cosine factors (x 16384) of an
// angle, all from fixed tables.
#pragma once

#include "platform/win32.h"

// The product truncated to an integer.
LONG TextScale(FLOATL f, LONG n);
// The smallest r with r x r >= a x a + b x b.
LONG TextHypot(LONG a, LONG b);
// The angle of the vector (x, y) in whole degrees, -180 ... 180 (y up).
SHORT TextSinCos(LONG x, LONG y);
// 16384 x sine and 16384 x cosine of an angle of 0 degrees or more.
LONG TextAngleFactorX(LONG degrees);
LONG TextAngleFactorY(LONG degrees);
// Table values: 16384 x sin(n degrees), n = 0 ... 90; 32767 x tan(n / 10
// degrees), n = 0 ... 449.
LONG TextSineTable(int n);
SHORT TextTangentTable(int n);
// The value held within the range of a LONG (coordinates a caller's string
// may put anywhere).
LONG TextClampLong(LONGLONG value);
// The top-left reference of a glyph at `pos`: `ascent` pixels against the
// baseline of the escapement (degrees), within the range of a LONG.
POINTL TextAscentOrigin(const POINTL& pos, LONG ascent, LONG escapement);
// A metric of the font in device pixels through two terms of its transform.
LONG TextScaledMetric(LONG metric, FLOATL e1, FLOATL e2);
// The escapement of a font transform: 0 ... 359 degrees counter-clockwise.
SHORT TextEscapement(const XFORML& m);
