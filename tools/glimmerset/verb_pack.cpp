// glimmerset pack: the player, unchanged, followed by a payload built from
// the given pictures, melodies, texts and defaults.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli.h"
#include "authoring/media_check.h"
#include "native_files.h"
#include "payload/writer.h"
#include "platform/files.h"
#include "saver_io.h"
#include "settings/effect_list.h"
#include "verbs.h"

namespace gs::cli {

const char kPackUsage[] =
    "pack -o OUT.scr [--player FILE] [--title T] [--about T] [--web URL] [--exit URL] "
    "[--effects all|none|LIST] [--seconds N] [--order sequential|random|mixed] "
    "[--display none|stretch|fit] [--speed 1-10] [--loop|--no-loop] [--mute] [--shuffle] "
    "[--desktop-start] [--background FILE | --gradient 1-8] [--color1 RRGGBB] [--color2 RRGGBB] "
    "[--preview FILE.bmp] [--melody FILE]... [--no-check] ITEM...\n"
    "    --player: the program the saver starts with; by default glimmerset-player.scr beside\n"
    "    glimmerset, or (not on Windows) ../share/glimmerset/glimmerset-player.scr from its folder";

namespace {

// Progress is worth showing only for packs that take a noticeable time.
constexpr std::int64_t kProgressFrom = 16 << 20;

int Choice(const std::string& option, const std::optional<std::string>& value,
           std::initializer_list<const char*> names, int fallback) {
  if (!value) return fallback;
  int i = 0;
  for (const char* n : names) {
    if (*value == n) return i;
    ++i;
  }
  std::string all;
  for (const char* n : names) all += std::string(all.empty() ? "" : "|") + n;
  throw UsageError(option + ": '" + *value + "' is not one of " + all);
}

// RRGGBB on the command line, 0x00BBGGRR in the payload.
std::uint32_t PayloadColour(const std::string& option, const std::optional<std::string>& value,
                            std::uint32_t fallback_rgb) {
  const std::uint32_t rgb = value ? ParseColour(option, *value) : fallback_rgb;
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

std::string Text(Args& args, const char* option, std::string fallback = {}) {
  auto v = args.Take(option);
  return v ? *v : fallback;
}

std::string EffectList(const std::optional<std::string>& value) {
  std::string list;
  if (!value || *value == "all") {
    for (int i = 1; i <= settings::kEffectListSize; ++i) list += static_cast<char>(i);
  } else if (*value != "none") {
    for (int id : ParseList("--effects", *value, 1, settings::kEffectListSize)) list += static_cast<char>(id);
  }
  return list;
}

// Every file as the player will read it, so that a damaged picture or a
// misnamed melody is found now rather than skipped at show time.
void CheckMedia(const std::vector<std::string>& items, const std::optional<std::string>& background,
                const std::optional<std::string>& preview, const std::vector<std::string>& melodies) {
  auto check = [](const std::string& path, bool melody) {
    PathSource source(path);
    try {
      if (melody)
        CheckMelody(ExtensionOf(path), source, 0, source.Size());
      else
        CheckShown(ExtensionOf(path), source, 0, source.Size());
    } catch (const MediaProblem& problem) {
      throw Failure(path + ": " + problem.what());
    }
  };
  if (preview) check(*preview, false);
  for (const std::string& item : items) check(item, false);
  if (background) check(*background, false);
  for (const std::string& melody : melodies) check(melody, true);
}

// The temporary file beside the output that becomes the output only when
// everything has been written; on any failure it is removed.
class PartialFile {
 public:
  explicit PartialFile(const std::string& out) : out_(out) {
    const std::filesystem::path p = PathOf(out);
    const std::string stem = Utf8Of(p.parent_path() / ("." + Utf8Of(p.filename()) + ".partial-"));
#ifdef _WIN32
    // No mkstemp here: a random name, created only if nothing has it.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
      path_ = stem + suffix;
      fd_ = CreateNewFile(path_);
      if (fd_ < 0 && errno != EEXIST) break;
    }
#else
    path_ = stem + "XXXXXX";
    fd_ = ::mkstemp(path_.data());
#endif
    if (fd_ < 0) throw Failure("cannot create a file beside '" + out + "'");
  }
  ~PartialFile() {
    if (fd_ >= 0) CloseFile(fd_);
    if (!done_) {
      std::error_code ignored;
      std::filesystem::remove(PathOf(path_), ignored);
    }
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void Commit() {
#ifndef _WIN32
    // mkstemp leaves the file readable by its owner only; a saver is an
    // ordinary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
#endif
    const int fd = fd_;
    fd_ = -1;
    if (CloseFile(fd) != 0) throw Failure("cannot finish writing '" + out_ + "'");
    std::error_code ec;
    std::filesystem::rename(PathOf(path_), PathOf(out_), ec);
    if (ec) throw Failure("cannot create '" + out_ + "': " + ec.message());
    done_ = true;
  }

 private:
  std::string out_;
  std::string path_;
  int fd_ = -1;
  bool done_ = false;
};

// The player files `pack` takes when no --player is given, in the order
// they are tried: the Windows player installed with this program.
std::vector<std::string> DefaultPlayers() {
  const std::string self = ProgramPath();
  if (self.empty()) return {};
  const std::filesystem::path dir = PathOf(self).parent_path();
  std::vector<std::string> places = {Utf8Of(dir / "glimmerset-player.scr")};
#ifndef _WIN32
  places.push_back(Utf8Of(dir.parent_path() / "share" / "glimmerset" / "glimmerset-player.scr"));
#endif
  return places;
}

std::string FindPlayer(std::optional<std::string> given) {
  if (given) return *given;
  const std::vector<std::string> places = DefaultPlayers();
  std::string looked;
  for (const std::string& place : places) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(PathOf(place), ec)) return place;
    looked += (looked.empty() ? "" : ", ") + ("'" + place + "'");
  }
  throw Failure("no player given with --player and none installed" +
                (looked.empty() ? std::string(" (the program's own folder is unknown)") : " at " + looked));
}

}  // namespace

int RunPack(const VerbArgs& arguments) {
  Args args(arguments, {"--loop", "--no-loop", "--mute", "--shuffle", "--desktop-start", "--no-check"});
  const std::string out = args.Require("-o");
  const std::optional<std::string> given_player = args.Take("--player");
  payload::PayloadStrings strings;
  strings[payload::kTitle] = Text(args, "--title", Utf8Of(PathOf(out).stem()));
  strings[payload::kAboutText] = Text(args, "--about");
  strings[payload::kWebAddress] = Text(args, "--web");
  strings[payload::kExitAddress] = Text(args, "--exit");
  strings[payload::kDefaultEffects] = EffectList(args.Take("--effects"));

  payload::PayloadHeader d;
  auto seconds = args.Take("--seconds");
  d.Seconds = seconds ? ParseInt("--seconds", *seconds, 1, 60) : 5;
  d.DisplayOrder = Choice("--order", args.Take("--order"), {"sequential", "random", "mixed"}, 0);
  d.Stretch = Choice("--display", args.Take("--display"), {"none", "stretch", "fit"}, 0);
  auto speed = args.Take("--speed");
  d.EffectSpeed = speed ? ParseInt("--speed", *speed, 1, 10) : 4;
  const bool loop = args.TakeFlag("--loop"), no_loop = args.TakeFlag("--no-loop");
  if (loop && no_loop) throw UsageError("--loop and --no-loop exclude each other");
  d.Loop = no_loop ? 0 : 1;
  d.Mute = args.TakeFlag("--mute") ? 1 : 0;
  d.ShuffleMelody = args.TakeFlag("--shuffle") ? 1 : 0;
  d.DesktopStart = args.TakeFlag("--desktop-start") ? 1 : 0;
  const auto background = args.Take("--background");
  const auto gradient = args.Take("--gradient");
  if (background && gradient) throw UsageError("--background and --gradient exclude each other");
  d.GradientStyle = gradient ? ParseInt("--gradient", *gradient, 1, 8) : 1;
  d.BackColor1 = PayloadColour("--color1", args.Take("--color1"), 0x000000);
  d.BackColor2 = PayloadColour("--color2", args.Take("--color2"), 0x000080);
  const auto preview = args.Take("--preview");
  const std::vector<std::string> melodies = args.TakeAll("--melody");
  const bool check = !args.TakeFlag("--no-check");
  args.Finish();
  const std::vector<std::string>& items = args.Operands();
  if (items.empty()) throw UsageError("at least one picture or video is needed");

  for (const std::string& item : items) {
    if (!IsShownExt(ExtensionOf(item)))
      throw UsageError(item + ": the player shows no file of extension '" + ExtensionOf(item) +
                       "' (bmp, ico, wmf, emf, jpg, jpeg, gif, png, avi, mpeg, mpg)");
  }
  if (background && !IsPictureExt(ExtensionOf(*background)))
    throw UsageError(*background + ": not a picture the player can draw as background");
  for (const std::string& melody : melodies) {
    const std::string ext = ExtensionOf(melody);
    if (ext.empty() || ext.size() > payload::kExtSize)
      throw UsageError(melody + ": a melody needs an extension of at most 4 characters after the dot");
  }

  const std::string player = FindPlayer(given_player);
  if (check) CheckMedia(items, background, preview, melodies);

  std::deque<PathSource> sources;
  payload::SaverContent content;
  content.strings = strings;
  content.defaults = d;
  if (preview) content.preview = &sources.emplace_back(*preview);
  for (const std::string& item : items) content.images.push_back({ExtensionOf(item), &sources.emplace_back(item)});
  if (background) {
    content.background = &sources.emplace_back(*background);
    content.background_ext = ExtensionOf(*background);
  }
  for (const std::string& melody : melodies)
    content.melodies.push_back({ExtensionOf(melody), &sources.emplace_back(melody)});
  PathSource program(player);

  PartialFile partial(out);
  FdSink sink(partial.fd(), partial.path());
#ifdef _WIN32
  const bool show_progress = ::_isatty(2) != 0;
#else
  const bool show_progress = ::isatty(2) != 0;
#endif
  int shown = -1;
  auto progress = [&](std::int64_t done, std::int64_t total) {
    if (!show_progress || total < kProgressFrom) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shown) return;
    shown = percent;
    std::fprintf(stderr, "\rglimmerset pack: %3d%%%s", percent, done == total ? "\n" : "");
    std::fflush(stderr);
  };
  try {
    const payload::PayloadHeader written = payload::WriteSaver(sink, program, content, progress);
    partial.Commit();
    std::printf("%s: %d pictures, %d melodies, %d bytes of payload\n", out.c_str(), written.ImageCount,
                written.MelodyCount, written.PayloadSize);
  } catch (const payload::PayloadError& e) {
    throw Failure(e.what());
  } catch (const platform::FileError& e) {
    throw Failure(e.what());
  }
  return 0;
}

}  // namespace gs::cli
