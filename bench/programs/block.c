/* The benchmark's target: a 1 MiB global array a debugger reads, and sixteen words in four
 * groups a control pane would read. Built -g -O0 -no-pie. */
#define _POSIX_C_SOURCE 199309L
#include <time.h>

unsigned char g_block[1 << 20];
unsigned int g_group_a[4], g_gap_a[64];
unsigned int g_group_b[4], g_gap_b[64];
unsigned int g_group_c[4], g_gap_c[64];
unsigned int g_group_d[4];

int main(void) {
    const struct timespec pause = {0, 1000000};
    for (unsigned int i = 0;; ++i) {
        g_block[i % sizeof g_block] = (unsigned char)i;
        g_group_a[i % 4] = i;
        nanosleep(&pause, 0);
    }
    return 0;
}
