// The checkout the tests were built from, for the content files they read and play.
#pragma once

#include <string>

namespace egg::testing {

// The project's root folder (the build passes it in as EGG_SOURCE_DIR).
inline std::string SourceRoot() { return EGG_SOURCE_DIR; }

// A file of the shipped content folder, e.g. ContentPath("levels.json").
inline std::string ContentPath(const std::string& name) { return SourceRoot() + "/content/" + name; }

}  // namespace egg::testing
