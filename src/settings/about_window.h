#pragma once
// The About window's texts.
#include "payload/format.h"
#include "platform/platform.h"

namespace gs::settings {

// The authoring tool's web page, opened by the link line.
inline constexpr char kAuthoringToolPage[] = "https://glimmerset.example.org/";

// FormShow: the title, the author text and the web address replace the
// design captions where they are not empty; no web address hides the link.
void AboutFormShow(platform::AboutBox& about, const payload::PayloadStrings& strings);

}  // namespace gs::settings
