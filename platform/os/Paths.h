#pragma once
// Paths of the program folder and of the files beside it. Relative paths written the
// Windows way ("Imgs\LOGO.GIF", ".\files\") are accepted everywhere: "\" separates folders.
#include <optional>
#include <string>

namespace os {

// The running executable's full path and its folder (no trailing "/"), from /proc/self/exe.
std::string ProgramPath();
std::string ProgramFolder();

// The path with every "\" turned into "/".
std::string ToSlashes(const std::string& path);
// Base and a relative path joined by one "/"; "\" in either becomes "/". An absolute
// relative part (starting with "/") is returned as it is.
std::string JoinPath(const std::string& base, const std::string& relative);

// Looks up Relative below Base, each folder and file name matched ignoring letter case
// (an exact match is preferred). Returns the path as it is on disk, or nothing when any
// part is missing. Relative may use "\" or "/"; "." parts are skipped and ".." parts are
// refused (nothing is found outside Base).
std::optional<std::string> FindFileIgnoringCase(const std::string& base, const std::string& relative);

// Like FindFileIgnoringCase, but when the file does not exist answers the plainly joined
// path, so callers can report or create it under its given name.
std::string ResolveFileIgnoringCase(const std::string& base, const std::string& relative);

}  // namespace os
