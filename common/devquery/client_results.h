// The device-configuration results that a query left in the client-state INI
// for a caller who could not write the printer's data: the stored-settings
// load of every library that runs the query merges them once, through the
// hooks of common/storage/stored_options.h.
#pragma once

struct StoreHooks;

// Puts the client-state INI's pending results, their load and removal, and
// the test whether the caller may write the printer's data into the hooks.
void BidiFillClientResultHooks(StoreHooks& hooks);
