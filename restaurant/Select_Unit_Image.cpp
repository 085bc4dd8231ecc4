/*
 * Builds the icon picker for table types. The constructor lays out the icon panel, the 56-pixel
 * frame and the OK/Cancel bar, and leaves the icons to OnCreate, which adds them only when
 * PrepareSetupForm keeps the form. BuildIcons adds one clickable 48-pixel image for each icon
 * number of the "Rent" set. A click stores that number in SelectedImage and moves the frame.
 * ShowSelectUnitImage places the frame on the given icon before showing the form modally.
 */
#include "restaurant/Select_Unit_Image.h"

#include <exception>

#include "core/Common_Types.h"
#include "platform/web/Buttons.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Setup_Rules.h"
#include "restaurant/Table_Icons.h"

TSelectUniTUNIImage::TSelectUniTUNIImage() : web::Form("SelectUniTUNIImage") {
    SetCaption(web::BiText("  Unit types icons", "  أيقونات أنواع الطاولات"));
    SetBounds(0, 0, 440, 420);
    Icons = new web::Panel(this, "pIcons");
    Icons->SetAlign(web::Align::Client);
    Marker = new web::Image(Icons, "Marker");
    Marker->SetBounds(0, 0, 56, 56);
    Marker->SetUrl("/files/Graphics/SelectionFrame.png");
    Marker->SetStretch(true);
    TSetupButtonBar bar(this, web::Align::Bottom);
    btnOk = bar.Add("btnOk", web::BiText("Ok", "موافق"), 90);
    btnCancel = bar.Add("btnCancel", web::BiText("Cancel", "إلغاء"), 90);
    btnOk->OnClick = [this](web::Control&) { SetModalResult(web::mrOk); };
    btnCancel->OnClick = [this](web::Control&) { SetModalResult(web::mrCancel); };
    OnCreate = [this](web::Form&) {
        if (PrepareSetupForm(*this)) BuildIcons();
    };
}

void TSelectUniTUNIImage::BuildIcons() {
    const int count = TableIconCount("Rent");
    for (int i = 1; i <= count; ++i) {
        std::string url;
        try {
            url = TableIconUrl("Rent", i);
        } catch (const std::exception& e) {
            // An icon number without a file stops the loop: icons after it are not added, and the
            // earlier ones stay.
            ShowMsg(web::UserErrorText(e), this);  // a missing file ends the grid there
            return;
        }
        auto* img = new web::Image(Icons, "Img" + std::to_string(i));
        int x = 0, y = 0;
        IconCellPosition(i, x, y);
        img->SetBounds(x, y, 48, 48);
        img->SetUrl(url);
        img->SetStretch(true);
        img->Tag = i;
        img->OnClick = [this](web::Control& c) {
            SelectedImage = c.Tag;
            PlaceMarker(c.Tag);
        };
        Images.push_back(img);
    }
}

void TSelectUniTUNIImage::PlaceMarker(int Number) {
    int left = 0, top = 0;
    IconMarkerPosition(Number, left, top);
    // Derives the 1-based cell from the frame's offset; e.g. icon 10 gives left 52 and top 52, so
    // column 2, row 2.
    MarkerCol = left / 52 + 1;
    MarkerRow = top / 52 + 1;
    Marker->SetBounds(left, top, 56, 56);
}

void ShowSelectUnitImage(web::ModalCallback Callback, int ImageId) {
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->NewForm<TSelectUniTUNIImage>();
    // PlaceMarker only moves the frame and leaves SelectedImage at 0, so OK without a click
    // reports no icon.
    f.PlaceMarker(ImageId);
    f.ShowModal(std::move(Callback));
}
