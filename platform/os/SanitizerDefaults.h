#pragma once
// The address sanitizer's built-in options for one program: included by
// exactly one source of each program (its main). Options given in
// ASAN_OPTIONS still apply after these.
//
// intercept_tls_get_addr=0: the leak checker's tracking of dynamic TLS (the
// blocks glibc allocates per thread for libraries loaded with dlopen, such as
// the GL driver and the scripts' extension modules) guesses a block's bounds
// from a header glibc stopped writing in 2.25. A block that happens to start
// 16 bytes into a page is taken for one that has it, its bounds come from
// unrelated words, and the leak check at exit dies scanning them ("Tracer
// caught signal 11", after a clean exit). Every other block it records as
// empty, so turning the tracking off loses nothing it would have scanned.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
