#pragma once

#include "ui64/low/a.h"
