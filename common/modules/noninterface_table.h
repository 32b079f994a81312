// The module table without window work, which the rendering and the query
// library carry (and the host tool plays): every user-interface slot holds
// UcfNoUi, the modules answer the actions and events of their non-interface
// builds.
#pragma once

#include "common/context/feature_modules.h"

const UcfModule* UcfNonInterfaceModules(int* count);
