#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vimo/backends/elf/elf_program.h"

// Drives the SVD reader the program uses for --svd: any text either reads or fails cleanly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto device =
        vimo::backends::elf::ParseSvd(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)device.ok();  // a failure is an answer too; only a crash or leak is a finding
    return 0;
}
