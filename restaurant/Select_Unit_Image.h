#pragma once
// TSelectUniTUNIImage: the icon picker of the table types. It shows every icon of the "Rent"
// set, 8 to a row, with a frame on the current one; a click chooses an icon and moves the
// frame. Each opening makes a new picker, freed when it closes.
#include <vector>

#include "platform/web/Form.h"

namespace web {
class Image;
class Panel;
class SpeedButton;
}  // namespace web

class TSelectUniTUNIImage : public web::Form {
public:
    TSelectUniTUNIImage();

    web::Panel* Icons;
    web::Image* Marker;
    std::vector<web::Image*> Images;  // icon i at index i - 1
    web::SpeedButton *btnOk, *btnCancel;

    int MarkerCol = 1, MarkerRow = 1;  // 1-based
    int SelectedImage = 0;             // the icon clicked; 0 = none

    // Puts the frame on icon Number (on the first one for 0 or less).
    void PlaceMarker(int Number);

private:
    void BuildIcons();
};

// Opens the picker modally with the frame on ImageId; the callback (on OK) reads SelectedImage.
void ShowSelectUnitImage(web::ModalCallback Callback, int ImageId);
