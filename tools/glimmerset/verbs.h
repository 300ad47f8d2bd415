#pragma once
// One function per verb of the glimmerset command line; each lives in
// verb_<name>.cpp. Arguments exclude the program and verb names.
#include <string>
#include <vector>

namespace gs::cli {

using VerbArgs = std::vector<std::string>;

struct Verb {
  const char* name;
  const char* usage;
  int (*run)(const VerbArgs& args);
};

int RunGradient(const VerbArgs& args);
extern const char kGradientUsage[];
int RunRender(const VerbArgs& args);
extern const char kRenderUsage[];

int RunPack(const VerbArgs& args);
extern const char kPackUsage[];
int RunInspect(const VerbArgs& args);
extern const char kInspectUsage[];
int RunUnpack(const VerbArgs& args);
extern const char kUnpackUsage[];
int RunGallery(const VerbArgs& args);
extern const char kGalleryUsage[];

}  // namespace gs::cli
