/*
 * Fills the about box from the payload: an empty title or text leaves that caption untouched,
 * while an empty web address hides the link.
 */
#include "settings/about_window.h"

namespace gs::settings {

void AboutFormShow(platform::AboutBox& about, const payload::PayloadStrings& strings) {
  if (!strings[payload::kTitle].empty()) about.SetTitleCaption(strings[payload::kTitle]);
  if (!strings[payload::kAboutText].empty()) about.SetTextCaption(strings[payload::kAboutText]);
  if (strings[payload::kWebAddress].empty()) {
    about.SetLinkVisible(false);
  } else {
    about.SetLinkCaption(strings[payload::kWebAddress]);
  }
}

}  // namespace gs::settings
