/* memcpy for the WebAssembly build as the one bulk-memory instruction
   (memory.copy). emscripten's own hands every copy of 512 bytes or more to
   JavaScript, and drawing copies each row of a bitmap: that call was a
   third of a replay's time under node. */
#include <stddef.h>

void *memcpy(void *restrict dest, const void *restrict src, size_t n)
{
    return __builtin_memcpy(dest, src, n);
}
