// Binding the document extension to the program on the desktop.
#pragma once

#include <string>

namespace horvane::app {

// Makes the desktop open documents with the extension `extension` (no dot)
// in this program, unless the desktop already knows the extension. Every
// step that cannot be written is skipped silently.
void RegisterFileType(const std::string& extension, const std::string& typeKey,
                      const std::string& description);

}  // namespace horvane::app
