#include "vimo/backends/elf/elf_program.h"

namespace vimo::backends::elf {

ElfResult<SvdDevice> ReadSvdFile(const std::string& path) {
    return support::Error<ElfError>{ElfError::Unreadable, path};
}

ElfResult<SvdDevice> ParseSvd(std::string_view) {
    return support::Error<ElfError>{ElfError::BadSvd, ""};
}

}  // namespace vimo::backends::elf
