#include "app/FileAssociation.h"

namespace horvane::app {

void RegisterFileType(const std::string& extension, const std::string& typeKey,
                      const std::string& description) {
  // The program does not write a desktop binding of its own yet; documents
  // are opened from the program or named on its command line.
  static_cast<void>(extension);
  static_cast<void>(typeKey);
  static_cast<void>(description);
}

}  // namespace horvane::app
