#pragma once
// Fitting a receipt template to the paper width of a receipt printer: every object the
// layout knows by name (on the page header, header, master data, footer and summary bands of
// the first page) gets a left and width computed from the usable width; its top and height,
// and every object of another name, stay as they were. Pure: no session, no files.
#include <functional>
#include <string>

namespace report {
class Node;
class Template;
}  // namespace report

// The usable width in pixels at 96 per inch of a receipt WidthMm millimetres wide: the paper
// width in pixels (rounded, halves to even) less 20 for the two margins.
int ReceiptUsableWidth(int WidthMm);

// The narrowest paper a receipt is laid out for. Below it the columns get too narrow for any
// text (below 6 mm even negative), and the template would be spoilt for printing: the stored
// default of 8 is such a width, saved unchanged it would shrink every receipt to a strip.
inline constexpr int kMinReceiptWidthMm = 30;

// Places one object for the usable width W. OrderReceipt adds the delivery address line of
// the order receipt. False when the object is left as it was.
bool LayoutReceiptObject(report::Node& Object, int W, bool OrderReceipt);

// Lays out the first page of Layout for a paper WidthMm millimetres wide (the page takes that
// width); Trace receives "<class>:<name>" of every object visited.
void ApplyReceiptLayoutTo(report::Template& Layout, int WidthMm, bool OrderReceipt,
                          const std::function<void(const std::string&)>& Trace = {});
