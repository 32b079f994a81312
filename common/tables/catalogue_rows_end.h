// Ends an inclusion of option_keys.def: removes the six row macros, so that
// the next inclusion can define them afresh.
#undef KEY
#undef BIT
#undef KEY_SYMBOLIC
#undef BIT_SYMBOLIC
#undef KEY_UNNAMED
#undef BIT_UNNAMED
