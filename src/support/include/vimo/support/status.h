#pragma once

#include <cstdint>

namespace vimo::support {

// Status code of every operation at the host boundary: negative means failure.
using HResult = std::int32_t;

// Codes above 0x7FFFFFFF are given as their unsigned bit pattern and cast explicitly.
constexpr HResult MakeHResult(std::uint32_t bits) {
    return static_cast<HResult>(bits);
}

constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_FAIL = MakeHResult(0x80004005u);
constexpr HResult E_INVALIDARG = MakeHResult(0x80070057u);
constexpr HResult E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
constexpr HResult E_NOTIMPL = MakeHResult(0x80004001u);
constexpr HResult E_NOINTERFACE = MakeHResult(0x80004002u);
constexpr HResult E_POINTER = MakeHResult(0x80004003u);
constexpr HResult CO_E_ALREADYINITIALIZED = MakeHResult(0x800401F1u);

constexpr bool Succeeded(HResult hr) {
    return hr >= 0;
}
constexpr bool Failed(HResult hr) {
    return hr < 0;
}

}  // namespace vimo::support
