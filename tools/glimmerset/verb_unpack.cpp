// glimmerset unpack: every stored item and text as a file of its own.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli.h"
#include "files.h"
#include "native_files.h"
#include "payload/writer.h"
#include "saver_io.h"
#include "verbs.h"

namespace gs::cli {

const char kUnpackUsage[] = "unpack FILE -o DIR";

namespace {

namespace fs = std::filesystem;

// File names are made here from a counter and the stored extension reduced
// to letters and digits, so nothing in the payload can name a path.
std::string CleanExt(const std::string& ext) {
  std::string out;
  for (const char c : ext)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out.empty() ? "bin" : out;
}

std::string Numbered(const char* stem, std::size_t i, const std::string& ext) {
  char n[16];
  std::snprintf(n, sizeof n, "-%03zu.", i + 1);
  return stem + std::string(n) + CleanExt(ext);
}

struct Output {
  std::string name;
  std::int64_t position = 0;
  std::int64_t size = 0;
  std::string text;  // the bytes of a text output
  bool is_text = false;
};

const char* const kTextNames[payload::kStringCount] = {
    "title.txt",     "about.txt",     "web-address.txt", "reserved-3.txt",
    "reserved-4.txt", "reserved-5.txt", "reserved-6.txt",  "reserved-7.txt",
    "reserved-8.txt", "reserved-9.txt", "exit-address.txt", "default-effects.bin"};

}  // namespace

int RunUnpack(const VerbArgs& arguments) {
  Args args(arguments);
  const std::string dir = args.Require("-o");
  args.Finish();
  if (args.Operands().size() != 1) throw UsageError("give exactly one FILE");
  OpenedSaver saver = OpenSaver(args.Operands()[0]);
  const payload::PayloadHeader& h = saver.payload.header;
  const payload::Layout& l = saver.layout;

  std::vector<Output> outputs;
  if (h.PreviewSize > 0) outputs.push_back({"preview.bmp", l.payload_start, h.PreviewSize, {}, false});
  for (std::size_t i = 0; i < saver.payload.images.size(); ++i) {
    const auto& e = saver.payload.images[i];
    outputs.push_back({Numbered("picture", i, e.Ext), payload::ImagePosition(l, e), e.Size, {}, false});
  }
  if (h.BackgroundSize > 0)
    outputs.push_back({"background." + CleanExt(h.BackgroundExt), l.background, h.BackgroundSize, {}, false});
  for (std::size_t i = 0; i < saver.payload.melodies.size(); ++i) {
    const auto& e = saver.payload.melodies[i];
    outputs.push_back({Numbered("melody", i, e.Ext), payload::MelodyPosition(l, e), e.Size, {}, false});
  }
  // An empty text is a slot the author left unused: no file for it.
  for (std::size_t i = 0; i < payload::kStringCount; ++i)
    if (!saver.payload.strings[i].empty()) outputs.push_back({kTextNames[i], 0, 0, saver.payload.strings[i], true});

  OutputFolder("-o", dir);
  // Nothing already there is overwritten: check every name before writing.
  for (const Output& o : outputs)
    if (fs::exists(fs::symlink_status(PathOf(dir) / o.name)))
      throw Failure("'" + Utf8Of(PathOf(dir) / o.name) + "' already exists");

  for (const Output& o : outputs) {
    const std::string path = Utf8Of(PathOf(dir) / o.name);
    const int fd = CreateNewFile(path);
    if (fd < 0) throw Failure("cannot create '" + path + "': " + std::strerror(errno));
    FdSink sink(fd, path);
    try {
      if (o.is_text)
        sink.Write({reinterpret_cast<const std::uint8_t*>(o.text.data()), o.text.size()});
      else
        payload::CopyBytes(*saver.file, o.position, o.size, sink);
    } catch (...) {
      CloseFile(fd);
      throw;
    }
    if (CloseFile(fd) != 0) throw Failure("cannot finish '" + path + "'");
  }
  std::printf("%s: %zu files written\n", dir.c_str(), outputs.size());
  return 0;
}

}  // namespace gs::cli
