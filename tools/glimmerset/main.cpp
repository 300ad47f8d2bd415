// glimmerset: the authoring command line for Glimmerset screen savers.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "cli.h"
#include "native_files.h"
#include "verbs.h"

namespace {

using namespace gs::cli;

// Dispatch and the usage list both walk this table, so a new verb needs one row here and its order
// sets the order in the help. Each row holds the name typed, the usage text without the program
// name, and the function to run.
const Verb kVerbs[] = {
    {"gradient", kGradientUsage, RunGradient},
    {"render", kRenderUsage, RunRender},
    {"pack", kPackUsage, RunPack},
    {"inspect", kInspectUsage, RunInspect},
    {"unpack", kUnpackUsage, RunUnpack},
    {"gallery", kGalleryUsage, RunGallery},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const Verb& v : kVerbs) std::fprintf(out, "  glimmerset %s\n", v.usage);
  std::fprintf(out, "  glimmerset VERB --help\n  glimmerset --version\n");
}

bool AsksForHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

// The exit status is 2 for a wrong command line, 1 when a verb fails while working, and otherwise
// whatever the verb returns.
int main(int argc, char** argv) {
  std::vector<std::string> all;
  try {
    all = CommandLineArgs(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glimmerset: %s\n", e.what());
    return 2;
  }
  if (all.empty() || AsksForHelp(all[0])) {
    // Help that was asked for is a normal result on stdout; a bare command is a mistake, so the
    // same text goes to stderr with status 2.
    PrintUsage(all.empty() ? stderr : stdout);
    return all.empty() ? 2 : 0;
  }
  if (all[0] == "--version") {
    std::printf("glimmerset %s\n", GS_VERSION);
    return 0;
  }
  const std::string& name = all[0];
  for (const Verb& v : kVerbs) {
    if (name != v.name) continue;
    VerbArgs args(all.begin() + 1, all.end());
    // Help wins over everything else on the line, so that it can be asked
    // for in the middle of a command being written.
    if (std::any_of(args.begin(), args.end(), AsksForHelp)) {
      std::printf("usage: glimmerset %s\n", v.usage);
      return 0;
    }
    try {
      // The handlers run top to bottom, so the general one must stay last for UsageError to keep
      // its own status and usage line.
      return v.run(args);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "glimmerset %s: %s\nusage: glimmerset %s\n", v.name, e.what(), v.usage);
      return 2;
    } catch (const Failure& e) {
      std::fprintf(stderr, "glimmerset %s: %s\n", v.name, e.what());
      return 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "glimmerset %s: %s\n", v.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "glimmerset: unknown verb '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
