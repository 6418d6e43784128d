// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/SaveFailure.h"

#include <cerrno>
#include <cstring>

#include "files/FilePath.h"

namespace horvane {

// Folder-related causes name the folder part of `path`, a path that is a folder names `path`
// itself, and the other listed causes give a fixed sentence.
std::string SaveFailureCause(const std::string& path, int error) {
  const std::string folder = FolderOfPath(path);
  switch (error) {
    // An error number of 0 carries no cause, so the caller gets an empty text and can say only
    // that the write failed.
    case 0:
      return {};
    case ENOENT:
      return "The folder " + folder + " does not exist.";
    case EISDIR:
      return path + " is a folder.";
    case ENOTDIR:
      return "A part of " + folder + " is not a folder.";
    case ENOSPC:
      return "No space is left on the device.";
    case EDQUOT:
      return "The disk quota is used up.";
    // EACCES and EPERM give the same sentence: both are told to the operator as a write refused in
    // the folder.
    case EACCES:
    case EPERM:
      return "Permission to write in the folder " + folder + " is denied.";
    case EROFS:
      return "The folder " + folder + " is on a read-only file system.";
    case ENAMETOOLONG:
      return "The file name is too long.";
    default:
      break;
  }
  // Any other error number falls back to the system's text for it, with a full stop added so it
  // still reads as one sentence.
  std::string text = std::strerror(error);
  return text + ".";
}

}  // namespace horvane
