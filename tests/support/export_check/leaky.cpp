// A library that exports a name missing from its published list; the export
// check must reject it.
extern "C" __attribute__((visibility("default"))) int DllMain() { return 1; }
extern "C" __attribute__((visibility("default"))) int NotPublished() { return 2; }
