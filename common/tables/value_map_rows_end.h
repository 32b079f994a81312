// Ends an inclusion of value_maps.def: removes its row macros.
#undef VALUE_MAP
#undef PAIR
#undef HIDDEN
#undef LANDSCAPE
#undef END_VALUE_MAP
