/* Vector table and reset handler of a Cortex-M firmware without a C library: the reset handler
   copies .data from its load address, clears .bss and calls main. */
#include <stdint.h>

extern uint32_t __stack_top;
extern uint32_t __data_start;
extern uint32_t __data_end;
extern const uint32_t __data_load;
extern uint32_t __bss_start;
extern uint32_t __bss_end;

int main(void);
void Reset_Handler(void);

/* Every fault and interrupt stops here, where a debugger sees the program counter. */
static void Default_Handler(void) {
    for (;;) {
    }
}

/* The linker sets bit 0 of each handler's address, as the core needs for Thumb code. */
__attribute__((section(".vectors"), used)) static const uintptr_t vectors[16] = {
    (uintptr_t)&__stack_top,
    (uintptr_t)Reset_Handler,
    (uintptr_t)Default_Handler,
    (uintptr_t)Default_Handler,
    (uintptr_t)Default_Handler,
    (uintptr_t)Default_Handler,
    (uintptr_t)Default_Handler,
    0,
    0,
    0,
    0,
    (uintptr_t)Default_Handler,
    (uintptr_t)Default_Handler,
    0,
    (uintptr_t)Default_Handler,
    (uintptr_t)Default_Handler,
};

void Reset_Handler(void) {
    /* Volatile, so the compiler does not turn the loops into memcpy/memset calls that a
       firmware without a C library cannot link. */
    const volatile uint32_t* from = &__data_load;
    for (volatile uint32_t* to = &__data_start; to < &__data_end; ++to, ++from) {
        *to = *from;
    }
    for (volatile uint32_t* to = &__bss_start; to < &__bss_end; ++to) {
        *to = 0;
    }
    (void)main();
    Default_Handler();
}
