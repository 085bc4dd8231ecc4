#pragma once
// Text written into the XML files the system keeps (report templates, table files).
#include <string>
#include <string_view>

namespace report {

// Appends text as it stands in an element's text or (attribute) a double-quoted attribute
// value. GLib escapes the markup characters and control characters; quotes stay as they are
// where they may, so that expressions read as written. A carriage return, and in an attribute
// a line break or a tab, is written as a reference, since a reader folds it otherwise. Bytes
// that are not UTF-8 are written as U+FFFD.
void AppendXmlText(std::string& out, std::string_view text, bool attribute);

}  // namespace report
