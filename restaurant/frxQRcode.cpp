/*
 * Defines the report object that draws a QR code. InitNew fills a new object's defaults, and
 * Prepare turns the object into prepared items, reading its text through CodeText and its sizes
 * through Margin and PixelSize. The register and unregister functions add and remove the kind
 * under kClassName.
 */
#include "restaurant/frxQRcode.h"

#include <memory>

#include "platform/report/Error.h"
#include "platform/report/QrCode.h"

void TfrxQRcode::InitNew(report::Node& object) const {
    object.Set("Text", kPlaceholderText);
    object.SetNumber("CodeParams.Margin", kDefaultMargin);
    object.SetNumber("CodeParams.PixelSize", kDefaultPixelSize);
}

std::string TfrxQRcode::CodeText(const report::Node& object, report::ObjectContext& ctx) {
    const std::string field = object.Get("DataField");
    // Without a DataField the static Text is used; with one, the DataSet attribute names where the
    // field is looked up.
    if (field.empty()) return object.Get("Text");
    return ctx.Expressions().Field(object.Get("DataSet"), field).AsText();
}

int TfrxQRcode::Margin(const report::Node& object) {
    // Template values are clamped: a negative margin becomes 0, and a pixel size below 1 becomes
    // 1.
    return std::max(0, int(object.GetNumber("CodeParams.Margin", kDefaultMargin)));
}

int TfrxQRcode::PixelSize(const report::Node& object) {
    return std::max(1, int(object.GetNumber("CodeParams.PixelSize", kDefaultPixelSize)));
}

void TfrxQRcode::Prepare(const report::Node& object, const report::Box& box, report::ObjectContext& ctx,
                         std::vector<report::PreparedItem>& out) const {
    report::PreparedItem frame;
    frame.kind = report::PreparedItem::Kind::Rect;
    frame.name = object.name();
    frame.box = box;
    frame.frame = report::ReadFrame(object);

    // Empty text or a failed encoding still keeps the border, if the object has one; the failure
    // becomes a warning, not an error.
    const std::string text = CodeText(object, ctx);
    if (text.empty()) {
        if (frame.frame.Any()) out.push_back(std::move(frame));
        return;
    }
    report::QrMatrix code;
    try {
        code = report::EncodeQr(text);
    } catch (const report::Error& e) {
        ctx.Warn("QR code " + object.name() + " not printed: " + e.what());
        if (frame.frame.Any()) out.push_back(std::move(frame));
        return;
    }
    // The object takes the size of the code it draws.
    const int margin = Margin(object);
    // Only the box's corner is used. A 25-module code with margin 4 and pixel size 3 is (25 + 8) ×
    // 3 = 99 units square.
    const double side = double(code.size + 2 * margin) * PixelSize(object);
    report::PreparedItem item = report::QrItem(code, margin, box.x, box.y, side);
    item.name = object.name();
    item.frame = frame.frame;
    out.push_back(std::move(item));
}

void RegisterQRcodeObject() { report::RegisterObjectKind(TfrxQRcode::kClassName, std::make_shared<TfrxQRcode>()); }

void UnregisterQRcodeObject() { report::UnregisterObjectKind(TfrxQRcode::kClassName); }
