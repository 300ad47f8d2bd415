#pragma once
// The files the verbs read and write. Reads go through the system's file
// back-end like the player's own and throw platform::FileError; the other
// failures throw Failure. Both name the file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/bitmap.h"

namespace gs::cli {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
// A 24-bit bottom-up bitmap file, replacing any file of that name.
void WriteBmpFile(const std::string& path, const gfx::Bitmap& bitmap);

// The folder named by `option` (e.g. "-o"), created with its parents when
// missing; Failure when it cannot be made or is not a folder.
std::filesystem::path OutputFolder(const std::string& option, const std::string& path);

}  // namespace gs::cli
