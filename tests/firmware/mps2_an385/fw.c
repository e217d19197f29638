/* A control loop for QEMU's mps2-an385 that tests of the GDB remote backend watch and drive:
   each pass moves output towards setpoint by at most gains.limit, filters it in floating point,
   updates the status bits and now and then writes a byte to UART0. Every variable a test reads
   or writes is volatile, so it lives in memory and each pass really reads and writes it. */
#include <stdint.h>

/* CMSDK APB UART0. */
#define UART0_BASE 0x40004000u
#define UART_STATE_TX_FULL 0x1u
#define UART_CTRL_TX_RX_ENABLE 0x3u
/* The smallest divider the CMSDK UART accepts; QEMU sends at any rate. */
#define UART_BAUDDIV 16u

struct cmsdk_uart {
    volatile uint32_t data;
    volatile uint32_t state;
    volatile uint32_t ctrl;
    volatile uint32_t intstatus;
    volatile uint32_t bauddiv;
};

struct loop_gains {
    float kp;      /* weight of the newest output in filtered */
    int16_t limit; /* largest step of output per pass */
    uint8_t mode;
    uint8_t spare;
    int32_t offset; /* added to setpoint before output follows it */
};

struct loop_status {
    unsigned running : 1;
    unsigned phase : 3; /* low bits of pass_count */
    unsigned level : 5;
    unsigned error : 1;
    unsigned spare : 6;
    unsigned ticks : 16; /* passes since the last UART byte */
};

/* Written by tests, read by the loop. */
volatile int32_t setpoint;
/* Passes between two UART bytes (0: none). */
volatile uint32_t uart_period = 0x4000u;

/* Written by the loop. */
volatile int32_t output;
volatile uint32_t pass_count;
volatile float filtered;
volatile uint8_t uart_sent;

/* Initialised data: reads 0 until the reset handler copied .data. */
volatile struct loop_gains gains = {0.25f, 1000, 2, 0, 0};
volatile int16_t table[3][4] = {{1, 2, 3, 4}, {10, 20, 30, 40}, {-1, -2, -3, -4}};
volatile struct loop_status status = {1, 0, 17, 0, 0, 0};

static struct cmsdk_uart* const uart0 = (struct cmsdk_uart*)UART0_BASE;

static void uart_init(void) {
    uart0->bauddiv = UART_BAUDDIV;
    uart0->ctrl = UART_CTRL_TX_RX_ENABLE;
}

/* Sends 'a', 'b', ... 'z', 'a'... one per call; skips a byte rather than wait for a full FIFO. */
static void uart_send_next(void) {
    if ((uart0->state & UART_STATE_TX_FULL) != 0) {
        return;
    }
    uart0->data = (uint32_t)('a' + uart_sent % 26u);
    uart_sent = (uint8_t)(uart_sent + 1u);
}

static int32_t step_towards(int32_t from, int32_t to, int32_t limit) {
    if (to > from) {
        return to - from > limit ? from + limit : to;
    }
    return from - to > limit ? from - limit : to;
}

int main(void) {
    uart_init();
    for (;;) {
        const int32_t target = setpoint + gains.offset;
        output = step_towards(output, target, gains.limit);
        filtered = filtered + gains.kp * ((float)output - filtered);

        const uint32_t pass = pass_count + 1u;
        pass_count = pass;
        status.phase = pass & 7u;
        const uint32_t period = uart_period;
        if (period != 0 && status.ticks + 1u >= period) {
            status.ticks = 0;
            uart_send_next();
        } else {
            status.ticks = status.ticks + 1u;
        }
    }
}
