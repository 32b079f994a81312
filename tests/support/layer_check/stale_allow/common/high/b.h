#pragma once

#include "common/low/a.h"
