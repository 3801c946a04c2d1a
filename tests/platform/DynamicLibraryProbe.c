/* A shared library for DynamicLibrary's tests: one function to find and call,
 * and a count that starts at zero on each fresh load. */

#include <stdint.h>

static int32_t calls;

int32_t ProbeCountCall(void)
{
    return ++calls;
}
