/* Vector table and reset handler of the example, without a C library: the reset handler copies
   .data from its load address, clears .bss and calls main. The SysTick and UART0 receive
   handlers are main.c's. */
#include <stdint.h>

extern uint32_t __stack_top;
extern uint32_t __data_start;
extern uint32_t __data_end;
extern const uint32_t __data_load;
extern uint32_t __bss_start;
extern uint32_t __bss_end;

int main(void);
void Reset_Handler(void);
void SysTick_Handler(void);
void Uart0_Rx_Handler(void);

/* Every fault and other interrupt stops here, where a debugger sees the program counter. */
static void Default_Handler(void) {
    for (;;) {
    }
}

/* 16 system entries, then the machine's interrupts: UART0 receive is interrupt 0. The linker
   sets bit 0 of each handler's address, as the core needs for Thumb code. */
__attribute__((section(".vectors"), used)) static const uintptr_t vectors[16 + 1] = {
    (uintptr_t)&__stack_top,
    (uintptr_t)Reset_Handler,
    (uintptr_t)Default_Handler, /* NMI */
    (uintptr_t)Default_Handler, /* hard fault */
    (uintptr_t)Default_Handler, /* memory management */
    (uintptr_t)Default_Handler, /* bus fault */
    (uintptr_t)Default_Handler, /* usage fault */
    0,
    0,
    0,
    0,
    (uintptr_t)Default_Handler, /* SVCall */
    (uintptr_t)Default_Handler, /* debug monitor */
    0,
    (uintptr_t)Default_Handler, /* PendSV */
    (uintptr_t)SysTick_Handler,
    (uintptr_t)Uart0_Rx_Handler,
};

void Reset_Handler(void) {
    /* Volatile, so the compiler does not turn the loops into memcpy/memset calls that a
       firmware without a C library cannot link. */
    const volatile uint32_t* from = &__data_load;
    volatile uint32_t* to;
    for (to = &__data_start; to < &__data_end; ++to, ++from) {
        *to = *from;
    }
    for (to = &__bss_start; to < &__bss_end; ++to) {
        *to = 0;
    }
    (void)main();
    Default_Handler();
}
