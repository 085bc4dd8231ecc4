#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/Expression.h"
#include "platform/report/Prepared.h"
#include "platform/report/Template.h"

namespace report {

class TextEngine;

// What preparation offers an object while it is being prepared.
class ObjectContext {
public:
    virtual ~ObjectContext() = default;
    virtual const ExpressionContext& Expressions() const = 0;
    // Text with its [expressions] expanded and formatted by the object's "format".
    virtual ExpandedText Expand(const Node& object, const std::string& text) = 0;
    virtual TextEngine& Text() = 0;
    // A picture file (relative names are taken from the report's picture folder), decoded
    // once per preparation; nullptr after a warning when it cannot be read.
    virtual std::shared_ptr<const picture::Image> Picture(const std::string& file) = 0;
    virtual void Warn(std::string message) = 0;
};

// The behaviour of one class of report object. The built-in classes are "Memo",
// "Picture", "Line" and "Rect"; the application registers its own at start.
class ObjectKind {
public:
    virtual ~ObjectKind() = default;
    // The name shown for the class in the template editor.
    virtual std::string Description() const = 0;
    // Gives a new object its default attributes.
    virtual void InitNew(Node& object) const {}
    // The height the object needs on the current row; more than its own makes its band grow
    // (see Prepare). The default is the object's own height.
    virtual double NeededHeight(const Node& object, ObjectContext& ctx) const { return object.height(); }
    // Appends what the object draws in `box` (its place on the page).
    virtual void Prepare(const Node& object, const Box& box, ObjectContext& ctx,
                         std::vector<PreparedItem>& out) const = 0;
};

// The registry of object classes: filled at program start, read by every preparation.
void RegisterObjectKind(const std::string& className, std::shared_ptr<const ObjectKind> kind);
void UnregisterObjectKind(std::string_view className);
std::shared_ptr<const ObjectKind> FindObjectKind(std::string_view className);
std::vector<std::string> ObjectKindNames();

// Adds a new object of a registered class to a band, with the class's defaults, a name
// and bounds. Throws report::Error for an unknown class.
Node& AddObject(Node& band, std::string_view className, const std::string& name, const Box& bounds);

// Style and frame attributes shared by the object classes:
//   font fontSize bold italic color align valign rtl wordWrap padding
//   frame ("all" or a list of left,top,right,bottom) frameWidth frameColor fill
TextStyle ReadTextStyle(const Node& object);
Frame ReadFrame(const Node& object);
std::uint32_t ReadColor(const std::string& text, std::uint32_t fallback);  // "#RRGGBB" or "#AARRGGBB"

}  // namespace report
