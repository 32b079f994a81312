// What the three driver libraries do for the common code when they are loaded
// into a process and when they leave it.
#pragma once

// Process attach: the locks of the context cache, an empty cache.
void CtxProcessAttach();
// Process detach: the compiled descriptions, every cached context, the locks
// and the global mutex handle, in that order. It runs under the loader's lock
// and calls into no other module: the cached contexts' resource libraries
// are left loaded, not freed.
void CtxProcessDetach();
