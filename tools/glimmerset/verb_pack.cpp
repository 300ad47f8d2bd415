// glimmerset pack: the player, unchanged, followed by a payload built from
// the given pictures, melodies, texts and defaults.
#include <cstdio>
#include <vector>

#include "authoring/addable.h"
#include "authoring/build.h"
#include "authoring/installed_player.h"
#include "cli.h"
#include "native_files.h"
#include "saver_io.h"
#include "settings/effect_list.h"
#include "verbs.h"

namespace gs::cli {

// Turns the pack command line into one BuildRequest, hands it to BuildSaver and prints a summary
// of the result. RunPack takes all options first, then tests the extensions of the named files,
// and looks for the player last, so a wrong argument is reported before a missing player. The
// helpers turn option text into the values the payload stores. Progress goes to stderr and the
// summary to stdout. The ranges in this usage text repeat those in RunPack's parse calls, so both
// must change together.
const char kPackUsage[] =
    "pack -o OUT.scr [--player FILE] [--title T] [--about T] [--web URL] [--exit URL] "
    "[--effects all|none|LIST] [--seconds N] [--order sequential|random|mixed] "
    "[--display none|stretch|fit] [--speed 1-10] [--loop|--no-loop] [--mute] [--shuffle] "
    "[--desktop-start] [--background FILE | --gradient 1-8] [--color1 RRGGBB] [--color2 RRGGBB] "
    "[--preview PICTURE] [--melody FILE]... [--fit WxH|none] [--quality 1-100] [--colour srgb|keep] "
    "[--keep-originals] [--no-check] ITEM...\n"
    "    --player: the program the saver starts with; by default glimmerset-player.scr beside\n"
    "    glimmerset, or (not on Windows) ../share/glimmerset/glimmerset-player.scr from its folder\n"
    "    ITEM: pictures (bmp ico wmf emf jpg jpeg gif png as they are; heic heif avif webp tif tiff jxl\n"
    "    converted to JPEG, or PNG where transparent) and videos (avi mpeg mpg)\n"
    "    --fit: pictures larger than the box are shrunk to fit it and stored as JPEG (default: none)\n"
    "    --colour: srgb (default) converts pictures with another colour profile to sRGB; keep stores them as they are\n"
    "    --preview: any picture, made into the preview bitmap; without it, the first picture is used";

namespace {

// Progress is worth showing only for packs that take a noticeable time.
constexpr std::int64_t kProgressFrom = 16 << 20;

// Returns the position of the value in names, and that number is what gets stored: "fit" in
// {"none", "stretch", "fit"} gives 2. Reordering a list at a call therefore changes its meaning.
// An absent option gives fallback, itself such a position.
int Choice(const std::string& option, const std::optional<std::string>& value,
           std::initializer_list<const char*> names, int fallback) {
  if (!value) return fallback;
  int i = 0;
  for (const char* n : names) {
    if (*value == n) return i;
    ++i;
  }
  // Joins the accepted names for the message, as in "sequential|random|mixed".
  std::string all;
  for (const char* n : names) all += std::string(all.empty() ? "" : "|") + n;
  throw UsageError(option + ": '" + *value + "' is not one of " + all);
}

// RRGGBB on the command line, 0x00BBGGRR in the payload.
std::uint32_t PayloadColour(const std::string& option, const std::optional<std::string>& value,
                            std::uint32_t fallback_rgb) {
  // Swaps the outer two bytes and leaves green in place: 000080, a dark blue, becomes 0x800000.
  const std::uint32_t rgb = value ? ParseColour(option, *value) : fallback_rgb;
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// The fallback stands in only for an absent option; an empty value that was given is kept as
// empty.
std::string Text(Args& args, const char* option, std::string fallback = {}) {
  auto v = args.Take(option);
  return v ? *v : fallback;
}

// Builds a string of raw bytes, one per effect, each holding the effect's number rather than a
// digit: "2,5" would be wrong here, the bytes 2 and 5 are right. Numbers start at 1. An absent
// option means the same as "all", and "none" gives an empty string.
std::string EffectList(const std::optional<std::string>& value) {
  std::string list;
  if (!value || *value == "all") {
    for (int i = 1; i <= settings::kEffectListSize; ++i) list += static_cast<char>(i);
  } else if (*value != "none") {
    for (int id : ParseList("--effects", *value, 1, settings::kEffectListSize)) list += static_cast<char>(id);
  }
  return list;
}

// A path given with --player is returned as it is, with no search. Otherwise the installed places
// are tried relative to this program's own path, and a failed search names each place in its
// message.
std::string FindPlayer(std::optional<std::string> given) {
  if (given) return *given;
  const std::string self = ProgramPath();
  const std::string found = authoring::FindInstalledPlayer(self);
  if (!found.empty()) return found;
  std::string looked;
  for (const std::string& place : authoring::InstalledPlayerPlaces(self))
    looked += (looked.empty() ? "" : ", ") + ("'" + place + "'");
  throw Failure("no player given with --player and none installed" +
                (looked.empty() ? std::string(" (the program's own folder is unknown)") : " at " + looked));
}

}  // namespace

int RunPack(const VerbArgs& arguments) {
  // These options stand alone and are read with TakeFlag below; the others are read with Take,
  // TakeAll or Require and carry a value. A new flag has to be added in both places.
  Args args(arguments, {"--loop", "--no-loop", "--mute", "--shuffle", "--desktop-start", "--no-check", "--keep-originals"});
  const std::string out = args.Require("-o");
  const std::optional<std::string> given_player = args.Take("--player");
  authoring::BuildRequest request;
  request.output = out;
  payload::PayloadStrings& strings = request.strings;
  // Without --title the output's file name is used, less its folder and extension: out/Beach.scr
  // gives "Beach".
  strings[payload::kTitle] = Text(args, "--title", Utf8Of(PathOf(out).stem()));
  strings[payload::kAboutText] = Text(args, "--about");
  strings[payload::kWebAddress] = Text(args, "--web");
  strings[payload::kExitAddress] = Text(args, "--exit");
  strings[payload::kDefaultEffects] = EffectList(args.Take("--effects"));

  payload::PayloadHeader& d = request.defaults;
  auto seconds = args.Take("--seconds");
  d.Seconds = seconds ? ParseInt("--seconds", *seconds, 1, 60) : 5;
  d.DisplayOrder = Choice("--order", args.Take("--order"), {"sequential", "random", "mixed"}, 0);
  // Authors pack photos, which a 1:1 crop of their centre would not show.
  d.Stretch = Choice("--display", args.Take("--display"), {"none", "stretch", "fit"}, 2);
  auto speed = args.Take("--speed");
  d.EffectSpeed = speed ? ParseInt("--speed", *speed, 1, 10) : 4;
  // Both flags are taken before the test, so giving both is caught whatever their order. With
  // neither, looping is on.
  const bool loop = args.TakeFlag("--loop"), no_loop = args.TakeFlag("--no-loop");
  if (loop && no_loop) throw UsageError("--loop and --no-loop exclude each other");
  d.Loop = no_loop ? 0 : 1;
  d.Mute = args.TakeFlag("--mute") ? 1 : 0;
  d.ShuffleMelody = args.TakeFlag("--shuffle") ? 1 : 0;
  d.DesktopStart = args.TakeFlag("--desktop-start") ? 1 : 0;
  const auto background = args.Take("--background");
  const auto gradient = args.Take("--gradient");
  if (background && gradient) throw UsageError("--background and --gradient exclude each other");
  // The style is 1 whenever --gradient is absent, even if a background file is given.
  d.GradientStyle = gradient ? ParseInt("--gradient", *gradient, 1, 8) : 1;
  d.BackColor1 = PayloadColour("--color1", args.Take("--color1"), 0x000000);
  d.BackColor2 = PayloadColour("--color2", args.Take("--color2"), 0x000080);
  const auto preview = args.Take("--preview");
  const std::vector<std::string> melodies = args.TakeAll("--melody");
  // Both an absent option and "none" leave the fit fields at the values BuildRequest starts with.
  if (auto fit = args.Take("--fit"); fit && *fit != "none") {
    const Size box = ParseSize("--fit", *fit, 65535);
    request.prepare.fit_width = box.width;
    request.prepare.fit_height = box.height;
  }
  if (auto quality = args.Take("--quality")) request.prepare.quality = ParseInt("--quality", *quality, 1, 100);
  // The position in the list is cast straight to the enum, so the names must stay in the order of
  // its values.
  request.prepare.colour = static_cast<authoring::Colour>(Choice("--colour", args.Take("--colour"), {"srgb", "keep"}, 0));
  request.prepare.keep_originals = args.TakeFlag("--keep-originals");
  request.check = !args.TakeFlag("--no-check");
  args.Finish();
  const std::vector<std::string>& items = args.Operands();
  if (items.empty()) throw UsageError("at least one picture or video is needed");

  for (const std::string& item : items) {
    const std::string ext = ExtensionOf(item);
    // An extension that is neither shown nor of a convertible kind is a wrong argument. One of a
    // convertible kind that cannot be converted here passes this test and becomes a Failure below,
    // with the reason from CheckAddable.
    if (!IsShownExt(ext) && !authoring::IsConvertedExtension(ext))
      throw UsageError(item + ": the player shows no file of extension '" + ext +
                       "' (bmp, ico, wmf, emf, jpg, jpeg, gif, png, avi, mpeg, mpg; converted: heic, heif, "
                       "avif, webp, tif, tiff, jxl)");
    if (!IsShownExt(ext) && !authoring::CanConvert(ext))
      throw Failure(item + ": " + authoring::CheckAddable(item).reason);
    request.items.push_back(authoring::Source::File(item));
  }
  if (background) {
    const std::string ext = ExtensionOf(*background);
    if (!IsPictureExt(ext) && !authoring::CanConvert(ext))
      throw UsageError(*background + ": not a picture the player can draw as background");
    request.background = authoring::Source::File(*background);
  }
  for (const std::string& melody : melodies) {
    const std::string ext = ExtensionOf(melody);
    if (ext.empty() || ext.size() > payload::kExtSize)
      throw UsageError(melody + ": a melody needs an extension of at most 4 characters after the dot");
    request.melodies.push_back(authoring::Source::File(melody));
  }
  if (preview) request.preview = authoring::Source::File(*preview);
  request.player = authoring::Source::File(FindPlayer(given_player));

  const bool show_progress = IsTerminal(2);
  // One line for the preparation of pictures, then one for the writing of
  // large savers.
  int shown = -1;
  bool writing = false;
  auto progress = [&](const authoring::BuildProgress& p) {
    if (!show_progress) return;
    if (p.stage == authoring::BuildProgress::Stage::Preparing) {
      // A single picture gets no counter, and a repeated count is not printed again.
      if (p.total < 2 || p.done == shown) return;
      shown = p.done;
      std::fprintf(stderr, "\rglimmerset pack: preparing pictures %d/%d%s", p.done, p.total,
                   p.done == p.total ? "\n" : "");
    } else {
      // This return also keeps a total of zero away from the division below.
      if (p.bytes_total < kProgressFrom) return;
      // The old picture count must be dropped once on entering this stage: after 3 pictures, a
      // first reading of 3% would otherwise seem already shown.
      if (!writing) shown = -1;
      writing = true;
      // Multiplying before dividing keeps the fraction: 8 of 32 MiB gives 800 / 32 = 25, where
      // dividing first would give 0 until the end.
      const int percent = static_cast<int>(p.bytes_done * 100 / p.bytes_total);
      if (percent == shown) return;
      shown = percent;
      std::fprintf(stderr, "\rglimmerset pack: %3d%%%s", percent, p.bytes_done == p.bytes_total ? "\n" : "");
    }
    std::fflush(stderr);
  };
  try {
    const authoring::BuildResult result = authoring::BuildSaver(request, progress);
    // The summary counts come from the header BuildSaver returns, not from the request.
    const payload::PayloadHeader& written = result.header;
    auto count = [](int n, const char* one, const char* many) {
      return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::printf("%s: %s, %s, %d bytes of payload", out.c_str(), count(written.ImageCount, "picture", "pictures").c_str(),
                count(written.MelodyCount, "melody", "melodies").c_str(), written.PayloadSize);
    if (result.converted > 0) std::printf(" (%s prepared)", count(result.converted, "picture", "pictures").c_str());
    std::printf("\n");
  } catch (const authoring::BuildError& e) {
    // Passes the build's message on as a Failure, the type this verb uses for its other errors
    // that are not about usage.
    throw Failure(e.what());
  }
  return 0;
}

}  // namespace gs::cli
