#pragma once

#include "common/high/b.h"
