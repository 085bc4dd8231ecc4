#pragma once
// The report viewer: a window with the exported PDF in a frame and a close button. A new
// viewer is made for every print and freed when it closes.
#include <string>

#include "platform/web/Form.h"

namespace web {
class Panel;
class SpeedButton;
class UrlFrame;
}  // namespace web

class TFormUrlView : public web::Form {
public:
    TFormUrlView();

    web::Panel* PanelBotton;
    web::SpeedButton* btnClose;
    web::UrlFrame* URLFrame;

private:
    void FormCreate();
    void FormShow();
};

// Opens a new viewer of the session showing Url.
TFormUrlView& ShowUrlView(const std::string& Url);
