#pragma once

#include "ui64/top.h"
