// glimmerset: the authoring command line for Glimmerset screen savers.
#include <cstdio>
#include <exception>
#include <string>

#include "cli.h"
#include "native_files.h"
#include "verbs.h"

namespace {

using namespace gs::cli;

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
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all = CommandLineArgs(argc, argv);
  if (all.empty() || all[0] == "--help" || all[0] == "-h") {
    PrintUsage(all.empty() ? stderr : stdout);
    return all.empty() ? 2 : 0;
  }
  const std::string& name = all[0];
  for (const Verb& v : kVerbs) {
    if (name != v.name) continue;
    VerbArgs args(all.begin() + 1, all.end());
    try {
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
