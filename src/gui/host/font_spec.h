// Font texts ("face｜style｜size", each part optional from the
// right, "|" as good as "｜") resolved against the installed fonts.
//
// A face is matched ignoring letter case, width and full-width spaces; an
// unknown face becomes ＭＳ ゴシック. The installed names are Qt's font
// families followed by the aliases scripts use for the usual Windows faces.
#pragma once
#include <QFont>
#include <string>
#include <vector>

#include "core/host.h"

namespace moruka {

// The installed font names (CP932), then the aliases; built once.
const std::vector<std::string>& InstalledFontNames();
// Resolves a CP932 font text "face|style|size"; size 0 when it has none.
FontChoice ResolveFontSpec(const std::string& spec);
// The same against a given list of names (tests).
FontChoice ResolveFontSpec(const std::string& spec, const std::vector<std::string>& installed);

// The Qt font of a resolved choice: aliases become the IPA faces, sizes in
// points become pixels at 96 dpi.
QFont QtFont(const FontChoice& font);

}  // namespace moruka
