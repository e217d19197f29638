/* The second compilation unit of the test program: a file static of the same name as the first
 * unit's, and a different structure of the same tag. */

struct s {
    unsigned short kind;
    unsigned short length;
};

static int g_file_static = 22;
struct s g_second_s = {3, 4};

int SecondUnit(void) {
    return g_file_static + g_second_s.kind;
}
