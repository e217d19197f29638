#define _POSIX_C_SOURCE 199309L /* nanosleep */

#include <time.h>

/* A native test program: globals of every shape a debugger front end binds to, and a main loop
 * that keeps changing some of them so a debugger sees them live. Built -g -O0 -no-pie. */

enum mode { MODE_OFF, MODE_SLOW, MODE_FAST = 7 };

struct inner {
    short a;
    unsigned char b;
};

struct s {
    int id;
    struct inner in;
    union {
        unsigned int raw;
        float asFloat;
    };
    double gain;
};

struct flags {
    unsigned int ready : 1;
    unsigned int mode : 3;
    unsigned int level : 12;
    unsigned int count : 9;
    signed int delta : 4;
    unsigned char tail;
    unsigned char small : 5;
};

/* The second field crosses a 4-byte unit: no 1-, 2- or 4-byte unit holds it. */
struct wide {
    unsigned long long low : 30;
    unsigned long long across : 10;
};

struct point {
    int x;
    int y;
};

signed char g_schar = -5;
unsigned char g_uchar = 200;
char g_char = 'A';
short g_short = -1234;
unsigned short g_ushort = 54321;
int g_int = -100000;
unsigned int g_uint = 3000000000u;
long g_long = -7;
unsigned long g_ulong = 7;
long long g_llong = -123456789012LL;
unsigned long long g_ullong = 123456789012ULL;
_Bool g_bool = 1;
float g_float = 1.5f;
double g_double = 2.25;
enum mode g_mode = MODE_SLOW;
const int g_const = 42;

struct s g_s = {1, {-2, 3}, {0x11223344u}, 0.5};
struct flags g_flags = {1, 5, 0x123, 300, -3, 9, 17};
struct wide g_wide = {12345, 77};

int g_vector[8] = {1, 2, 3, 4, 5, 6, 7, 8};
short g_matrix[3][4] = {{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}};
unsigned char g_cube[2][3][4];
struct point g_points[3] = {{1, 2}, {3, 4}, {5, 6}};
int g_samples[64];
unsigned int g_sample_index;

struct point* g_ppoint = &g_points[1];
struct point** g_pppoint = &g_ppoint;
struct point* g_ptrs[2] = {&g_points[0], &g_points[2]};

static int g_file_static = 11;

unsigned int g_counter;
float g_phase;

/* Shapes the reader leaves out. */
long double g_ldouble = 3.0L;
char g_five[2][2][2][2][2];

/* In globals_second.c. */
int SecondUnit(void);

static void Step(void) {
    static unsigned int calls;
    ++calls;
    ++g_counter;
    g_phase += 0.25f;
    if (g_phase > 100.0f) {
        g_phase = 0.0f;
    }
    g_sample_index = (g_sample_index + 1u) % 64u;
    g_samples[g_sample_index] = (int)(calls & 0xFFFFu);
    g_file_static = (int)g_counter;
}

int main(void) {
    const struct timespec pause = {0, 1000000};
    g_five[1][1][1][1][1] = (char)SecondUnit();
    g_ldouble += g_wide.across;
    for (;;) {
        Step();
        nanosleep(&pause, 0);
    }
    return 0;
}
