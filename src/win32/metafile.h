#pragma once
// Metafile pictures ("wmf" with the placeable header, "emf") rendered with
// GDI, for imaging::MetafileHook.
#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/picture.h"

namespace gs::win32 {

// Parts the metafile leaves unpainted come out transparent. Throws
// imaging::DecodeError for damaged, oversized or unknown metafiles.
imaging::Picture DecodeMetafile(std::string_view extension, std::span<const std::uint8_t> bytes);

}  // namespace gs::win32
