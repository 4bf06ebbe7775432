// Image plug-ins: foreign readers for picture formats we do not know,
// shared objects "*.spi" (contract in include/moruka/image_plugin.h): those
// in the runtime's folder; for a stand-alone executable those it carries in
// its bundle and those in the folder the runtime is installed in, never
// those beside the executable.
//
// They are loaded once per process, at the first picture that needs one,
// and stay loaded until the process ends. Their code is foreign: what they
// return is checked before it is used (the info texts are cut at their
// buffer, the bitmap header and its rows against the buffers they gave)
// and their buffers are released with free().
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gui/images/image_decode.h"

namespace moruka {

// True when a kept plug-in names the extension (".pic", any case) among its
// file patterns. Loads the plug-ins at the first call.
bool ImagePluginSupports(const std::string& extension);

// Decodes a whole file with the first kept plug-in that says it supports
// the data. Fails when none does, when the plug-in fails, or when what it
// gives is not a sound bitmap.
DecodeResult DecodeWithImagePlugins(std::string_view file, DecodedImage& out);

// What a test sees: whether the plug-ins were loaded yet, and the kept
// ones, in order, with their info entries 1 to 3.
struct ImagePluginEntry {
  std::string file, name, patterns, typeName;
};
bool ImagePluginsLoaded();
// The plug-ins a stand-alone executable carries (native paths of their
// extracted files), offered before the plug-ins are loaded; later offers
// change nothing.
void OfferCarriedImagePlugins(const std::vector<std::string>& files);
std::vector<ImagePluginEntry> KeptImagePlugins();
// Tests only: the plug-ins come from `folder` (native path) instead of the
// runtime's folder, loaded again at the next need.
void UseImagePluginFolder(const std::string& folder);

}  // namespace moruka
