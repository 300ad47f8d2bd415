#pragma once
// Pieces shared by the pack, inspect and unpack verbs: files as payload
// sources and sinks, and the extensions the player can show.
#include <memory>
#include <string>

#include "payload/byte_io.h"
#include "payload/reader.h"

namespace gs::cli {

// A file named by path, opened for each read, so that a pack of many
// pictures does not hold one descriptor per picture.
class PathSource : public payload::ByteSource {
 public:
  explicit PathSource(std::string path);
  std::int64_t Size() override { return size_; }
  void ReadAt(std::int64_t position, std::span<std::uint8_t> into) override;

 private:
  std::string path_;
  std::int64_t size_;
};

// Writes to an open descriptor; the owner closes it.
class FdSink : public payload::ByteSink {
 public:
  FdSink(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Write(std::span<const std::uint8_t> bytes) override;

 private:
  int fd_;
  std::string path_;
};

// A saver opened for reading with its payload read and checked; a file that
// is not a valid saver throws Failure saying why.
struct OpenedSaver {
  std::unique_ptr<payload::FileSource> file;
  payload::Payload payload;
  payload::Layout layout;
};
OpenedSaver OpenSaver(const std::string& path);

// The extension of `path` with its dot ("" when it has none).
std::string ExtensionOf(const std::string& path);
// Pictures and videos the player shows, told by extension in any case.
bool IsShownExt(const std::string& ext);
bool IsPictureExt(const std::string& ext);

}  // namespace gs::cli
