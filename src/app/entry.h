// How the parts of the program that main() loads on demand show their entry points.
#pragma once

// An entry point is the one symbol a part shows of itself; where the parts are linked into
// the program itself (Windows), it is an ordinary function.
#if defined(_WIN32)
#define TAGPRINT_ENTRY
#else
#define TAGPRINT_ENTRY __attribute__((visibility("default")))
#endif
