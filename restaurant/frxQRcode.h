#pragma once
// The QR-code object of report templates. Templates hold it as
//   <TfrxQRcode name="qr" left="..." top="..." width="..." height="..."
//               Text="..." DataSet="FrDB" DataField="Bill_id"
//               CodeParams.Margin="4" CodeParams.PixelSize="3"/>
// It encodes its text (or the bound field's value) at error-correction level low and
// takes the size of the code: (modules + 2 × Margin) × PixelSize pixels square.
#include <string>

#include "platform/report/ObjectKinds.h"

class TfrxQRcode : public report::ObjectKind {
public:
    static constexpr const char* kClassName = "TfrxQRcode";
    // The text a new object carries until the template author sets one.
    static constexpr const char* kPlaceholderText = "https://www.example.com";
    static constexpr int kDefaultMargin = 4;
    static constexpr int kDefaultPixelSize = 3;

    std::string Description() const override { return "QR code"; }
    // Text := the placeholder, CodeParams := Margin 4, PixelSize 3.
    void InitNew(report::Node& object) const override;
    void Prepare(const report::Node& object, const report::Box& box, report::ObjectContext& ctx,
                 std::vector<report::PreparedItem>& out) const override;

    // The text to encode: the bound field's current value as text (Null is empty) when
    // DataField is set, otherwise Text.
    static std::string CodeText(const report::Node& object, report::ObjectContext& ctx);
    static int Margin(const report::Node& object);
    static int PixelSize(const report::Node& object);
};

// Makes the object available to every template; called once at program start.
void RegisterQRcodeObject();
void UnregisterQRcodeObject();
