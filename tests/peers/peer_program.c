/* A program for gdbserver to serve in the peer fixtures' own tests: it runs until killed,
   counting, and sleeps between counts so it costs no processor time. */
#include <unistd.h>

volatile unsigned long counter;

int main(void) {
    for (;;) {
        ++counter;
        usleep(1000);
    }
}
