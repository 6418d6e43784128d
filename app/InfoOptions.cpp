// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/InfoOptions.h"

#include <string_view>

namespace horvane::app {

bool AnswerInfoOption(int argc, const char* const* argv, std::ostream& out) {
  // Only argv[1] is examined. A missing or null first argument means no information option was
  // asked for.
  if (argc < 2 || argv[1] == nullptr) return false;
  const std::string_view option = argv[1];
  if (option == "--version") {
    // HORVANE_VERSION is a macro known at build time, the same one main gives the application.
    out << "horvane " << HORVANE_VERSION << '\n';
    return true;
  }
  if (option == "--help" || option == "-h") {
    out << "Usage: horvane [FILE.hvn]\n"
           "       horvane --help | --version\n"
           "\n"
           "Horvane, the time-card calculator. Opens the window, and the document\n"
           "FILE.hvn in it when that file exists; further arguments are ignored.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "The user guide is under Help > User Guide in the window. Documents can\n"
           "be read, checked, exported and imported without a window with\n"
           "horvane-cli (horvane-cli --help).\n";
    return true;
  }
  // Anything else, such as a document path, writes nothing and returns false, so main goes on to
  // build the window.
  return false;
}

}  // namespace horvane::app
