// Run-time defaults of the sanitized host builds, compiled into every
// executable of those builds (the sanitizer reads them from the program, not
// from a library it loads).
//
// The drivers are loaded and unloaded at run time and keep thread-local
// variables, so their thread-local blocks are allocated by the C library on
// first use. The leak checker's tracking of those blocks guesses a block's
// bounds from the bytes in front of it whenever the block starts 16 bytes into
// a page; with this allocator those bytes are a chunk header, and the checker
// then scans a range made of them and dies at exit, depending only on where
// the block happened to land. The blocks hold no heap pointers of ours, and
// the C library's own table of them, which the checker scans, keeps them
// reachable, so their tracking is switched off.
//
// Each allocation and release records its caller's stack; at the default
// depth of 30 frames, recording them took about a sixth of a sheet walk's
// time. Twelve frames reach from the allocation through the containers and
// the platform layer to the code that asked; the stack of a faulty access
// itself is always whole.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0:malloc_context_size=12";
}
