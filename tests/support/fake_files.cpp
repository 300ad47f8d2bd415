/*
 * Reads and writes real files through standard streams, and throws FileError where a test has
 * armed a fault for a file name. FakeFileSystem asks the fault first, then opens the stream inside
 * an In or Out object and hands that to the caller. Those objects refer back to the file system
 * for its faults and its count of open files, so it must outlive them. The count follows their
 * construction and destruction, not Close.
 */
#include "support/fake_files.h"

#include <algorithm>
#include <fstream>

namespace gs::platform {
namespace {

// Faults, `fail_create` and the log go by this bare name, so files of the same name in different
// folders are treated alike.
std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

struct In : InputFile {
  In(FakeFileSystem& fs, const std::string& path) : files(fs), name(NameOf(path)), stream(path, std::ios::binary) {
    ++files.open_files;
    // The size is measured once, by going to the end and back. A stream that did not open keeps
    // size 0, and OpenRead rejects it.
    if (stream) {
      stream.seekg(0, std::ios::end);
      size = static_cast<std::int64_t>(stream.tellg());
      stream.seekg(0);
    }
  }
  ~In() override { --files.open_files; }
  std::int64_t Size() override { return size; }
  void Seek(std::int64_t position) override {
    // A position equal to the size is allowed: it is the end of the file.
    if (position < 0 || position > size) throw FileError("seek outside the file");
    // A read that came up short leaves the stream failed, and seekg does not move a failed stream.
    stream.clear();
    stream.seekg(position);
  }
  void Read(std::span<std::uint8_t> into) override {
    if (files.read_fault.Trips(name)) throw FileError("cannot read " + name);
    stream.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
    // A short read throws, but the bytes that were there have already been copied into the buffer.
    if (static_cast<std::size_t>(stream.gcount()) != into.size()) throw FileError("read past the end");
  }
  void Close() override { stream.close(); }
  FakeFileSystem& files;
  std::string name;
  std::ifstream stream;
  std::int64_t size = 0;
};

struct Out : OutputFile {
  Out(FakeFileSystem& fs, const std::string& path)
      : files(fs), name(NameOf(path)), stream(path, std::ios::binary | std::ios::trunc) {
    ++files.open_files;
  }
  ~Out() override { --files.open_files; }
  void Write(std::span<const std::uint8_t> bytes) override {
    // Only a write that would cross the limit asks the fault. With a limit of 10 and 8 bytes
    // written, a write of 5 stores 2 bytes and then throws, leaving a partial file as a full disk
    // does.
    if (files.write_fault.mode != Fault::Mode::Off &&
        written + static_cast<long long>(bytes.size()) > files.write_limit && files.write_fault.Trips(name)) {
      // Zero when the limit lies below what is already written, as when a test lowers it midway.
      const auto fits = static_cast<std::streamsize>(std::max(0LL, files.write_limit - written));
      stream.write(reinterpret_cast<const char*>(bytes.data()), fits);
      written += fits;
      throw FileError("the disk is full: " + name);
    }
    written += static_cast<long long>(bytes.size());
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream) throw FileError("write failed");
  }
  void Close() override {
    stream.close();
    // Closing flushes what the stream still buffers, so a write error may show up only here.
    if (stream.fail()) throw FileError("close failed");
  }
  FakeFileSystem& files;
  std::string name;
  std::ofstream stream;
  long long written = 0;
};

}  // namespace

std::unique_ptr<InputFile> FakeFileSystem::OpenRead(const std::string& path) {
  if (open_fault.Trips(NameOf(path))) throw FileError("cannot open " + path);
  auto f = std::make_unique<In>(*this, path);
  // Throwing destroys `f`, which also takes it off the count of open files.
  if (!f->stream) throw FileError("cannot open " + path);
  return f;
}

std::unique_ptr<OutputFile> FakeFileSystem::CreateReplacing(const std::string& path) {
  // Checked before Out is built, because its constructor truncates: an injected failure leaves an
  // existing file's content alone.
  if (fail_create.count(NameOf(path)) || create_fault.Trips(NameOf(path))) throw FileError("cannot create " + path);
  auto f = std::make_unique<Out>(*this, path);
  if (!f->stream) throw FileError("cannot create " + path);
  created.push_back(path);
  return f;
}

void FakeFileSystem::DeleteIfExists(const std::string& path) {
  deleted.push_back(path);
  if (log != nullptr) log->push_back("delete " + NameOf(path));
  if (delete_fault.Trips(NameOf(path))) throw FileError("cannot delete " + path + ": it is in use");
  // With an error code, remove does not throw, and a file that does not exist is no error.
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::string FakeFileSystem::UserDataFolder() {
  const auto folder = windows_.parent_path() / "appdata";
  std::filesystem::create_directories(folder);
  return folder.string();
}

void FakeFileSystem::Rename(const std::string& from, const std::string& to) {
  // The fault goes by the new name, although the message gives the old one.
  if (rename_fault.Trips(NameOf(to))) throw FileError("cannot rename " + from);
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) throw FileError("cannot rename " + from + ": " + ec.message());
  renamed.push_back({from, to});
}

}  // namespace gs::platform
