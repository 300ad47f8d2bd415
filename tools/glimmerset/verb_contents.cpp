// The verb that shows what a saver's payload holds, or why it holds none.
#include <algorithm>
#include <cstdio>
#include <string>

#include "cli.h"
#include "authoring/media_check.h"
#include "authoring/prepare.h"
#include "saver_io.h"
#include "verbs.h"

namespace gs::cli {

using authoring::CheckShown;
using authoring::MediaFacts;
using authoring::MediaProblem;

const char kInspectUsage[] = "inspect FILE [--json]";

namespace {

// What each stored text is for; the player reads texts 3 to 9 and makes
// nothing of them.
const char* const kStringNames[payload::kStringCount] = {
    "Title",   "AboutText", "WebAddress", "Unused3", "Unused4",     "Unused5",
    "Unused6", "Unused7",   "Unused8",    "Unused9", "ExitAddress", "DefaultEffects"};

// Bytes shown as text: printable ASCII as it is, everything else escaped,
// so the output shows exactly the stored bytes.
std::string Quoted(const std::string& bytes) {
  // The bytes 41 22 0A come out as "A\"\x0A", with the surrounding quotes included. Backslashes
  // are escaped too, so a stored backslash cannot be mistaken for the start of an escape.
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      // Room for the backslash, the x, two digits and the terminating zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

// A JSON string whose code points are the byte values.
std::string Json(const std::string& bytes) {
  // Bytes from 0x80 up become the two-byte UTF-8 form of the code point with the same number, so
  // the output is valid JSON whatever the saver stores. A reader gets the stored bytes back by
  // taking each code point as one byte; text that was stored as UTF-8 therefore appears as one
  // character per byte.
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char hex[7];
      std::snprintf(hex, sizeof hex, "\\u%04X", c);
      out += hex;
    } else if (c < 0x80) {
      out += ch;
    } else {
      // The shift binds tighter than the OR. For byte 0xE9, 0xE9 >> 6 is 3, giving 0xC3, and the
      // low six bits 0x29 give 0xA9.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out + "\"";
}

// One wide type for all numeric header fields lets the printers use a single format for them.
struct Field {
  const char* name;
  long long value;
};

std::vector<Field> Fields(const payload::PayloadHeader& h) {
  // The names are also the JSON keys, and PrintText picks the two colours out by name, so renaming
  // one changes the output. BackgroundExt is text, not a number, and both printers add it
  // themselves.
  return {{"PayloadSize", h.PayloadSize},     {"FileSize", h.FileSize},
          {"ImageCount", h.ImageCount},       {"MelodyCount", h.MelodyCount},
          {"Seconds", h.Seconds},             {"DisplayOrder", h.DisplayOrder},
          {"ImageSectionSize", h.ImageSectionSize}, {"BackgroundSize", h.BackgroundSize},
          {"PreviewSize", h.PreviewSize},     {"MelodySectionSize", h.MelodySectionSize},
          {"BackColor1", h.BackColor1},       {"BackColor2", h.BackColor2},
          {"GradientStyle", h.GradientStyle}, {"Stretch", h.Stretch},
          {"Loop", h.Loop},                   {"Mute", h.Mute},
          {"ShuffleMelody", h.ShuffleMelody}, {"DesktopStart", h.DesktopStart},
          {"EffectSpeed", h.EffectSpeed}};
}

// What the player finds in each picture or video of the saver, or what is
// wrong with it.
struct Found {
  // A width or orientation of 0 means there is none to show, and the printers then leave it out.
  MediaFacts facts;
  // Empty when the entry passed the check. When it is set, the printers show it alone and ignore
  // the other members.
  std::string problem;
  std::string converted_from;  // "HEIF 4032x3024" for a picture prepared from one
};

// Returns exactly one entry per picture, in table order, because the table printers look up the
// result by the picture's index. A MediaProblem is kept with its entry, so one damaged picture
// does not stop the listing of the rest.
std::vector<Found> Examine(const OpenedSaver& s) {
  std::vector<Found> found;
  for (const payload::MediaEntry& e : s.payload.images) {
    Found f;
    try {
      const std::int64_t at = payload::ImagePosition(s.layout, e);
      f.facts = CheckShown(e.Ext, *s.file, at, e.Size);
      // The mark sits among the first segments or chunks.
      std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::int64_t>(e.Size, 1 << 16)));
      // The buffer holds the smaller of the entry's size and 65536 bytes: a 900-byte picture is
      // read whole, a 200000-byte one only in its first 65536. The read thus never runs on into
      // the next entry.
      s.file->ReadAt(at, head);
      f.converted_from = authoring::ConvertedFrom(head);
    } catch (const MediaProblem& problem) {
      f.problem = problem.what();
    }
    found.push_back(std::move(f));
  }
  return found;
}

// Each piece starts with a comma because the result is appended after "Ext" inside an object that
// PrintJsonTable has already opened.
std::string JsonFound(const Found& f) {
  if (!f.problem.empty()) return ", \"Problem\": " + Json(f.problem);
  std::string out = ", \"Kind\": " + Json(f.facts.kind);
  if (f.facts.width > 0)
    out += ", \"Width\": " + std::to_string(f.facts.width) + ", \"Height\": " + std::to_string(f.facts.height);
  if (f.facts.orientation > 0) out += ", \"Orientation\": " + std::to_string(f.facts.orientation);
  if (!f.converted_from.empty()) out += ", \"ConvertedFrom\": " + Json(f.converted_from);
  return out;
}

// The leading spaces separate this from the position on the same line. For a 640 by 480 picture
// with orientation 6 the kind is followed by "640 x 480 orientation 6".
std::string TextFound(const Found& f) {
  if (!f.problem.empty()) return "  damaged: " + f.problem;
  std::string out = "  " + f.facts.kind;
  if (f.facts.width > 0) out += " " + std::to_string(f.facts.width) + " x " + std::to_string(f.facts.height);
  if (f.facts.orientation > 0) out += " orientation " + std::to_string(f.facts.orientation);
  if (!f.converted_from.empty()) out += " converted from " + f.converted_from;
  return out;
}

void PrintJsonTable(const char* name, const std::vector<payload::MediaEntry>& table, bool last,
                    const std::vector<Found>* found = nullptr) {
  // A null `found` leaves out the media details, as for melodies, which are not examined. `last`
  // drops the comma after the closing bracket, which JSON does not allow behind the final member.
  std::printf("  \"%s\": [", name);
  for (std::size_t i = 0; i < table.size(); ++i)
    std::printf("%s{\"Offset\": %d, \"Size\": %d, \"Ext\": %s%s}", i ? ", " : "", table[i].Offset,
                table[i].Size, Json(table[i].Ext).c_str(), found ? JsonFound((*found)[i]).c_str() : "");
  std::printf("]%s\n", last ? "" : ",");
}

void PrintJson(const OpenedSaver& s) {
  const payload::PayloadHeader& h = s.payload.header;
  std::printf("{\n  \"header\": {");
  // Every number can end in a comma because BackgroundExt always follows and closes the object.
  for (const Field& f : Fields(h)) std::printf("\"%s\": %lld, ", f.name, f.value);
  std::printf("\"BackgroundExt\": %s},\n  \"strings\": [", Json(h.BackgroundExt).c_str());
  for (std::size_t i = 0; i < payload::kStringCount; ++i)
    std::printf("%s%s", i ? ", " : "", Json(s.payload.strings[i]).c_str());
  std::printf("],\n");
  const std::vector<Found> found = Examine(s);
  PrintJsonTable("images", s.payload.images, false, &found);
  PrintJsonTable("melodies", s.payload.melodies, true);
  std::printf("}\n");
}

// `position` turns an entry into its place in the file. Pictures and melodies use different
// functions for this, so the caller passes the one that matches the table.
void PrintTable(const char* title, const std::vector<payload::MediaEntry>& table,
                std::int64_t (*position)(const payload::Layout&, const payload::MediaEntry&),
                const payload::Layout& layout, const std::vector<Found>* found = nullptr) {
  std::printf("%s: %zu\n", title, table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& e = table[i];
    std::printf("  %3zu  Offset %d  Size %d  Ext %s  at %lld%s\n", i, e.Offset, e.Size, Quoted(e.Ext).c_str(),
                static_cast<long long>(position(layout, e)), found ? TextFound((*found)[i]).c_str() : "");
  }
}

void PrintText(const std::string& path, const OpenedSaver& s) {
  const payload::PayloadHeader& h = s.payload.header;
  const payload::Layout& l = s.layout;
  std::printf("%s: a valid saver of %lld bytes\n", path.c_str(), static_cast<long long>(l.file_size));
  std::printf("header:\n");
  for (const Field& f : Fields(h)) {
    // Making a std::string compares the characters; two plain pointers would compare addresses.
    if (f.name == std::string("BackColor1") || f.name == std::string("BackColor2"))
      std::printf("  %-18s 0x%08llX\n", f.name, f.value);
    else
      std::printf("  %-18s %lld\n", f.name, f.value);
  }
  std::printf("  %-18s %s\n", "BackgroundExt", Quoted(h.BackgroundExt).c_str());
  std::printf("positions:\n");
  // The payload begins where the program ends and the preview comes first in it, so this line and
  // the next show the same number.
  std::printf("  %-18s %lld\n", "program length", static_cast<long long>(l.payload_start));
  std::printf("  %-18s %lld (%d bytes)\n", "preview", static_cast<long long>(l.payload_start), h.PreviewSize);
  std::printf("  %-18s %lld (%d bytes)\n", "picture section", static_cast<long long>(l.image_section),
              h.ImageSectionSize);
  std::printf("  %-18s %lld (%d bytes)\n", "background", static_cast<long long>(l.background), h.BackgroundSize);
  std::printf("  %-18s %lld (%d bytes)\n", "melody section", static_cast<long long>(l.melody_section),
              h.MelodySectionSize);
  std::printf("  %-18s %lld\n", "strings", static_cast<long long>(l.strings));
  std::printf("  %-18s %lld\n", "header", static_cast<long long>(l.header));
  std::printf("strings:\n");
  for (std::size_t i = 0; i < payload::kStringCount; ++i)
    std::printf("  %2zu %-15s %s\n", i, kStringNames[i], Quoted(s.payload.strings[i]).c_str());
  std::printf("  %-18s", "effect ids");
  // This text is a list of effect ids, one per byte. The cast keeps ids above 127 from printing as
  // negative numbers where char is signed.
  for (const char c : s.payload.strings[payload::kDefaultEffects])
    std::printf(" %d", static_cast<unsigned char>(c));
  std::printf("\n");
  const std::vector<Found> found = Examine(s);
  PrintTable("images", s.payload.images, payload::ImagePosition, l, &found);
  PrintTable("melodies", s.payload.melodies, payload::MelodyPosition, l);
}

}  // namespace

// The saver is opened and checked before anything is printed, so a file that OpenSaver refuses
// leaves stdout empty and only the error appears.
int RunInspect(const VerbArgs& arguments) {
  Args args(arguments, {"--json"});
  const bool json = args.TakeFlag("--json");
  args.Finish();
  if (args.Operands().size() != 1) throw UsageError("give exactly one FILE");
  const std::string path = args.Operands()[0];
  const OpenedSaver saver = OpenSaver(path);
  if (json)
    PrintJson(saver);
  else
    PrintText(path, saver);
  return 0;
}

}  // namespace gs::cli
