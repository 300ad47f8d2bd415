#include "support/fake_files.h"

#include <fstream>

namespace gs::platform {
namespace {

struct In : InputFile {
  explicit In(const std::string& path) : stream(path, std::ios::binary) {
    if (stream) {
      stream.seekg(0, std::ios::end);
      size = static_cast<std::int64_t>(stream.tellg());
      stream.seekg(0);
    }
  }
  std::int64_t Size() override { return size; }
  void Seek(std::int64_t position) override {
    if (position < 0 || position > size) throw FileError("seek outside the file");
    stream.clear();
    stream.seekg(position);
  }
  void Read(std::span<std::uint8_t> into) override {
    stream.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
    if (static_cast<std::size_t>(stream.gcount()) != into.size()) throw FileError("read past the end");
  }
  void Close() override { stream.close(); }
  std::ifstream stream;
  std::int64_t size = 0;
};

struct Out : OutputFile {
  explicit Out(const std::string& path) : stream(path, std::ios::binary | std::ios::trunc) {}
  void Write(std::span<const std::uint8_t> bytes) override {
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream) throw FileError("write failed");
  }
  void Close() override {
    stream.close();
    if (stream.fail()) throw FileError("close failed");
  }
  std::ofstream stream;
};

}  // namespace

std::unique_ptr<InputFile> FakeFileSystem::OpenRead(const std::string& path) {
  auto f = std::make_unique<In>(path);
  if (!f->stream) throw FileError("cannot open " + path);
  return f;
}

std::unique_ptr<OutputFile> FakeFileSystem::CreateReplacing(const std::string& path) {
  if (fail_create.count(std::filesystem::path(path).filename().string())) throw FileError("cannot create " + path);
  auto f = std::make_unique<Out>(path);
  if (!f->stream) throw FileError("cannot create " + path);
  created.push_back(path);
  return f;
}

void FakeFileSystem::DeleteIfExists(const std::string& path) {
  deleted.push_back(path);
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace gs::platform
