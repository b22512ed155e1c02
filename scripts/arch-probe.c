/* Started once under wine32 by scripts/test-arch.sh: if this 32-bit Windows program runs and
   says so, the machine runs the product's own i686 build. */
#include <stdio.h>

int main(void) {
    printf("arch-probe: a %d-bit Windows program ran\n", (int)(sizeof(void*) * 8));
    return 42;
}
