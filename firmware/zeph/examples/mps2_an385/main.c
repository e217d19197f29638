/* The ZEPH monitor on QEMU's mps2-an385 (Cortex-M3), UART0: a small demo whose globals a panel
   watches and drives. UART0's receive interrupt queues each byte in a ring buffer; the main loop
   hands them to the monitor, which answers by polling the transmitter, and runs the demo once
   per millisecond of SysTick. Every variable a panel reads or writes is volatile, so it lives in
   memory and each pass really reads and writes it. */
#include <stdint.h>

#include "zeph.h"

/* CMSDK APB UART0. */
#define UART0_BASE 0x40004000u
#define UART_STATE_TX_FULL 0x1u
#define UART_STATE_RX_FULL 0x2u
#define UART_CTRL_TX_ENABLE 0x1u
#define UART_CTRL_RX_ENABLE 0x2u
#define UART_CTRL_RX_INTERRUPT 0x8u
#define UART_INTSTATUS_RX 0x2u
/* The smallest divider the CMSDK UART accepts; QEMU sends at any rate. */
#define UART_BAUDDIV 16u
#define UART0_RX_IRQ 0u

/* Cortex-M3 system registers. */
#define NVIC_ISER0 (*(volatile uint32_t*)0xE000E100u)
#define SYST_CSR (*(volatile uint32_t*)0xE000E010u)
#define SYST_RVR (*(volatile uint32_t*)0xE000E014u)
#define SYST_CVR (*(volatile uint32_t*)0xE000E018u)
#define SYST_CSR_ENABLE_INTERRUPT_CPU_CLOCK 0x7u
/* The machine's core clock. */
#define CPU_HZ 25000000u

/* The monitor's limits: 128 data bytes per write, 256 per read. */
#define WRITE_SIZE 134u
#define READ_SIZE 262u
/* Silence after which a partly received request is dropped: longer than a gap inside a request,
   shorter than the panel's wait of at least 20 ms between two. */
#define RESET_AFTER_MS 15u

struct cmsdk_uart {
    volatile uint32_t data;
    volatile uint32_t state;
    volatile uint32_t ctrl;
    volatile uint32_t intstatus;
    volatile uint32_t bauddiv;
};

/* Written by the panel, read by the demo. */
volatile int32_t setpoint;
volatile int32_t slew = 10;      /* largest step of output per millisecond */
volatile float amplitude = 0.5f; /* scale of the waveform */
volatile uint8_t running = 1;    /* 0 holds the waveform where it is */

/* Written by the demo. */
volatile int32_t output;      /* follows setpoint */
volatile float filtered;      /* a low-pass of output */
volatile uint32_t pass_count; /* passes of the main loop */
volatile uint32_t milliseconds;
volatile int16_t samples[64]; /* a travelling sine wave, one sample per millisecond */

/* One period of a sine in Q15: the read-only region of the monitor. */
const int16_t sine_table[16] = {0, 12539,  23170,  30273,  32767,  30273,  23170,  12539,
                                0, -12539, -23170, -30273, -32767, -30273, -23170, -12539};

extern uint8_t __ram_start[];
extern uint8_t __ram_end[];

static struct cmsdk_uart* const uart0 = (struct cmsdk_uart*)UART0_BASE;

/* Received bytes from the interrupt to the main loop: one writer each side, indices that wrap
   with their 8 bits. */
static volatile uint8_t rx_ring[256];
static volatile uint8_t rx_head; /* written by the interrupt */
static volatile uint8_t rx_tail; /* written by the main loop */

static struct zeph_region regions[2];
static struct zeph_config config;
static struct zeph_monitor monitor;
static uint8_t request_buffer[WRITE_SIZE + 5u];

void SysTick_Handler(void);
void Uart0_Rx_Handler(void);

void SysTick_Handler(void) {
    milliseconds = milliseconds + 1u;
}

void Uart0_Rx_Handler(void) {
    /* Cleared before the drain: a byte that comes after it raises the interrupt again. */
    uart0->intstatus = UART_INTSTATUS_RX;
    while ((uart0->state & UART_STATE_RX_FULL) != 0) {
        const uint8_t byte = (uint8_t)uart0->data;
        const uint8_t next = (uint8_t)(rx_head + 1u);
        /* A full ring drops the byte; that request fails its CRC or is dropped after the
           silence that follows, and the panel asks again. */
        if (next != rx_tail) {
            rx_ring[rx_head] = byte;
            rx_head = next;
        }
    }
}

static void uart_send(void* context, uint8_t byte) {
    (void)context;
    while ((uart0->state & UART_STATE_TX_FULL) != 0) {
    }
    uart0->data = byte;
}

static void start_monitor(void) {
    regions[0].start = (uint32_t)(uintptr_t)__ram_start;
    regions[0].size = (uint32_t)(__ram_end - __ram_start);
    regions[0].writable = 1;
    regions[1].start = (uint32_t)(uintptr_t)sine_table;
    regions[1].size = sizeof sine_table;
    regions[1].writable = 0;
    config.tag[0] = 'Z';
    config.tag[1] = 'E';
    config.tag[2] = 'P';
    config.tag[3] = 'H';
    config.write_size = WRITE_SIZE;
    config.read_size = READ_SIZE;
    config.regions = regions;
    config.region_count = 2;
    config.read = 0; /* direct access to the addresses */
    config.write = 0;
    config.send = uart_send;
    config.context = 0;
    if (zeph_init(&monitor, &config, request_buffer, sizeof request_buffer) != 0) {
        for (;;) {
        }
    }
}

static void start_hardware(void) {
    uart0->bauddiv = UART_BAUDDIV;
    uart0->ctrl = UART_CTRL_TX_ENABLE | UART_CTRL_RX_ENABLE | UART_CTRL_RX_INTERRUPT;
    NVIC_ISER0 = 1u << UART0_RX_IRQ;
    SYST_RVR = CPU_HZ / 1000u - 1u;
    SYST_CVR = 0;
    SYST_CSR = SYST_CSR_ENABLE_INTERRUPT_CPU_CLOCK;
}

static int32_t step_towards(int32_t from, int32_t to, int32_t limit) {
    if (to > from) {
        return to - from > limit ? from + limit : to;
    }
    return from - to > limit ? from - limit : to;
}

/* One millisecond of the demo. */
static void demo_step(uint32_t now) {
    static uint32_t phase;
    const uint32_t k = now % 64u;
    output = step_towards(output, setpoint, slew);
    filtered = filtered + 0.1f * ((float)output - filtered);
    if (running) {
        if (k == 0) {
            phase = phase + 1u;
        }
        samples[k] = (int16_t)(amplitude * (float)sine_table[(k + phase) % 16u]);
    }
}

int main(void) {
    uint32_t last_step = 0;
    uint32_t last_byte = 0;
    int pending = 0; /* bytes came since the last reset */
    start_monitor();
    start_hardware();
    for (;;) {
        while (rx_tail != rx_head) {
            const uint8_t byte = rx_ring[rx_tail];
            rx_tail = (uint8_t)(rx_tail + 1u);
            zeph_receive(&monitor, byte);
            last_byte = milliseconds;
            pending = 1;
        }
        {
            const uint32_t now = milliseconds;
            if (pending && now - last_byte >= RESET_AFTER_MS) {
                zeph_reset(&monitor);
                pending = 0;
            }
            if (now != last_step) {
                last_step = now;
                demo_step(now);
            }
        }
        pass_count = pass_count + 1u;
    }
}
