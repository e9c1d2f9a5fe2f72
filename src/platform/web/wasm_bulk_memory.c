/* memcpy and memset for the WebAssembly builds as the bulk-memory
   instructions (memory.copy, memory.fill). emscripten's own memcpy hands
   every copy of 512 bytes or more to JavaScript, and drawing copies each row
   of a bitmap: that call was a third of a replay's time under node. Its
   memset is a loop in wasm, which the browser first runs from its quick
   baseline compile: clearing the 800x600 frames at start-up took as long as
   reading the music. */
#include <stddef.h>

void *memcpy(void *restrict dest, const void *restrict src, size_t n)
{
    return __builtin_memcpy(dest, src, n);
}

void *memset(void *dest, int c, size_t n)
{
    return __builtin_memset(dest, c, n);
}
