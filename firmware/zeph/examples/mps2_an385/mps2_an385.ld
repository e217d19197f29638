/* Memory of QEMU's mps2-an385 (Cortex-M3): code and constants in the ZBT SSRAM at 0, data in the
   SSRAM at 0x20000000. The core reads its first stack pointer and reset vector from address 0.
   __ram_start and __ram_end bound the region the monitor lets the panel reach. */
MEMORY
{
    CODE (rx)  : ORIGIN = 0x00000000, LENGTH = 4M
    RAM  (rwx) : ORIGIN = 0x20000000, LENGTH = 64K
}

ENTRY(Reset_Handler)

SECTIONS
{
    .text :
    {
        KEEP(*(.vectors))
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
    } > CODE

    /* Placed in RAM, loaded after .text; the reset handler copies it. */
    .data :
    {
        __data_start = .;
        *(.data .data.*)
        . = ALIGN(4);
        __data_end = .;
    } > RAM AT > CODE
    __data_load = LOADADDR(.data);

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    } > RAM

    __ram_start = ORIGIN(RAM);
    __ram_end = ORIGIN(RAM) + LENGTH(RAM);
    __stack_top = __ram_end;

    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.extab*) }
}
