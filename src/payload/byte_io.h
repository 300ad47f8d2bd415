#pragma once
// Random-access byte sources and sequential sinks, so the payload reader and
// writer work the same over a file and over bytes in memory.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/files.h"

namespace gs::payload {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Size() = 0;
  // Fills `into` from `position`; reading outside the source throws.
  virtual void ReadAt(std::int64_t position, std::span<std::uint8_t> into) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

// Does not own the bytes.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  void ReadAt(std::int64_t position, std::span<std::uint8_t> into) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Reads through an open file; the length is taken once, when constructed.
class FileSource : public ByteSource {
 public:
  explicit FileSource(std::unique_ptr<platform::InputFile> file);
  std::int64_t Size() override { return size_; }
  void ReadAt(std::int64_t position, std::span<std::uint8_t> into) override;
  void Close() { file_->Close(); }

 private:
  std::unique_ptr<platform::InputFile> file_;
  std::int64_t size_;
};

class MemorySink : public ByteSink {
 public:
  void Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(std::unique_ptr<platform::OutputFile> file) : file_(std::move(file)) {}
  void Write(std::span<const std::uint8_t> bytes) override { file_->Write(bytes); }
  void Close() { file_->Close(); }

 private:
  std::unique_ptr<platform::OutputFile> file_;
};

}  // namespace gs::payload
