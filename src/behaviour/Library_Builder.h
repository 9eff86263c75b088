#pragma once

#include "behaviour/Action_Library.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace model {
class CStream;
}

namespace behaviour {

// The argument count of the built-in function of that name (-1 for any number), none when the
// language has no such function. Handed in rather than linked: the name tables come to depend
// on extension packages, which live here, so this area must not reach into them.
using TFunctionArgCount = std::function<std::optional<std::int32_t>(const QString&)>;

// The standard libraries' own id range, far from the ids other authors pick.
inline constexpr std::int32_t kFirstStandardLibraryId = 20001;
inline constexpr std::int32_t kLastStandardLibraryId = 20006;
// Palette buttons carry library id and action id; authors keep action ids below this.
inline constexpr std::int32_t kActionIdLimit = 1000;

// A library source: a readable text of "field value" lines, written by hand and compiled into a
// ".lib" file at build time (data/README.md describes it). Each broken rule is one line of
// `errors` in the form "file:line: message", so a build log points at the place to fix.
//
// Pictures are read from the folder "icons" beside the source: 32 x 32, opaque, with the
// transparent colour in the bottom-left pixel. A definition's s_image holds its picture as read.
// `libraryIds` holds the ids of the sources parsed before with their paths; a free id of this
// one joins them, a taken one is an error.
std::optional<CActionLibrary> ParseLibrarySource(const QString& path, const QString& text,
                                                 const TFunctionArgCount& functions,
                                                 QHash<std::int32_t, QString>& libraryIds,
                                                 QStringList& errors);

// The ".lib" file of a parsed library: format and every definition record in version 520,
// pictures as complete 24-bit BMP files.
model::CStream WriteActionLibrary(const CActionLibrary& library);

// Parses every source, checks that no two share a library id, and only when nothing is broken
// writes `outFolder`/<source name without extension>.lib for each. False with `errors` filled
// otherwise; nothing is written then.
bool BuildActionLibraries(const QStringList& sources, const QString& outFolder,
                          const TFunctionArgCount& functions, QStringList& errors);

}  // namespace behaviour
