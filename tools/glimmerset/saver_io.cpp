/*
 * Connects files named on the command line to the payload code: sources and a sink for moving
 * bytes, and OpenSaver for reading a whole saver. Payload and file errors raised in OpenSaver are
 * turned into Failure, which main reports with status 1. The extension tests compare the dot as
 * well, so they expect the form ExtensionOf returns.
 */
#include "saver_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli.h"
#include "native_files.h"
#include "payload/format.h"
#include "platform/files.h"

namespace gs::cli {
namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7F can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

PathSource::PathSource(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathOf(path_), ec)) throw Failure("'" + path_ + "' is not a readable file");
  // The size is taken once here, and Size() keeps returning it even if the file changes later.
  size_ = static_cast<std::int64_t>(std::filesystem::file_size(PathOf(path_), ec));
  if (ec) throw Failure("cannot read the size of '" + path_ + "': " + ec.message());
}

void PathSource::ReadAt(std::int64_t position, std::span<std::uint8_t> into) {
  auto file = OpenInput(path_);
  file->Seek(position);
  file->Read(into);
  file->Close();
}

void FdSink::Write(std::span<const std::uint8_t> bytes) {
  if (!WriteAll(fd_, bytes.data(), bytes.size()))
    throw Failure("cannot write '" + path_ + "': " + std::strerror(errno));
}

OpenedSaver OpenSaver(const std::string& path) {
  OpenedSaver s;
  try {
    // The order matters: the payload is read through s.file, and the layout is computed from the
    // header just read.
    s.file = std::make_unique<payload::FileSource>(OpenInput(path));
    s.payload = payload::ReadPayload(*s.file);
    s.layout = payload::MakeLayout(s.payload.header);
  } catch (const payload::PayloadError& e) {
    throw Failure("'" + path + "' is not a valid saver: " + e.what());
  } catch (const platform::FileError& e) {
    throw Failure(e.what());
  }
  return s;
}

std::string ExtensionOf(const std::string& path) {
  return platform::FileExtension(path);
}

bool IsPictureExt(const std::string& ext) {
  static const char* const kPictures[] = {".bmp", ".ico", ".wmf", ".emf", ".jpg", ".jpeg", ".gif", ".png"};
  const std::string e = Lower(ext);
  return std::any_of(std::begin(kPictures), std::end(kPictures), [&](const char* k) { return e == k; });
}

bool IsShownExt(const std::string& ext) { return IsPictureExt(ext) || payload::IsVideoExt(ext); }

}  // namespace gs::cli
