# Firmware for the Arm machines the tests run in QEMU. Built by the cross compiler with flags of
# its own, never the host compiler's (CMAKE_C_FLAGS), so the sanitizer presets leave it alone.
include_guard(GLOBAL)

find_program(VIMO_ARM_GCC arm-none-eabi-gcc REQUIRED)
# Tests read a firmware's symbol addresses with it where no DWARF reader is under test.
find_program(VIMO_ARM_NM arm-none-eabi-nm REQUIRED)

# vimo_add_firmware(NAME name SOURCES file... LINKER_SCRIPT file [CPU cpu] [DEPENDS file...]
#                   [OPTIONS flag...])
# Builds ${CMAKE_CURRENT_BINARY_DIR}/<name>.elf for a Cortex-M (default cortex-m3) without a C
# library, as target <name> of ALL. The target's property VIMO_FIRMWARE_FILE holds the path;
# vimo_use_firmware hands it to a test. DEPENDS lists headers the sources include.
function(vimo_add_firmware)
  cmake_parse_arguments(ARG "" "NAME;LINKER_SCRIPT;CPU" "SOURCES;DEPENDS;OPTIONS" ${ARGN})
  if(NOT ARG_CPU)
    set(ARG_CPU cortex-m3)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  set(linker_script ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_LINKER_SCRIPT})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.elf)
  set(werror "")
  if(VIMO_WARNINGS_AS_ERRORS)
    set(werror -Werror)
  endif()
  # -lgcc brings the soft-float routines once float arithmetic appears.
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VIMO_ARM_GCC} -mcpu=${ARG_CPU} -mthumb -g -O1 -std=c11 -Wall -Wextra -Wpedantic
            ${werror} -ffreestanding -nostdlib -nostartfiles -Wl,--gc-sections
            -T ${linker_script} ${ARG_OPTIONS} -o ${output} ${sources} -lgcc
    DEPENDS ${sources} ${linker_script} ${ARG_DEPENDS}
    COMMENT "Building firmware ${ARG_NAME}.elf"
    VERBATIM)
  add_custom_target(${ARG_NAME} ALL DEPENDS ${output})
  set_target_properties(${ARG_NAME} PROPERTIES VIMO_FIRMWARE_FILE ${output})
endfunction()

# vimo_use_firmware(TARGET target FIRMWARE name DEFINE macro)
# Compiles target with macro="path of the firmware's ELF" and builds the firmware first.
function(vimo_use_firmware)
  cmake_parse_arguments(ARG "" "TARGET;FIRMWARE;DEFINE" "" ${ARGN})
  target_compile_definitions(
    ${ARG_TARGET} PRIVATE ${ARG_DEFINE}="$<TARGET_PROPERTY:${ARG_FIRMWARE},VIMO_FIRMWARE_FILE>")
  add_dependencies(${ARG_TARGET} ${ARG_FIRMWARE})
endfunction()
