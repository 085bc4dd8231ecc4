#pragma once
// Display and container controls: label, panel, scroll box, image, progress bar, HTML
// frame and URL frame.
#include "platform/web/Control.h"

namespace web {

class Label : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "label"; }
    const BiText& Caption() const { return caption_; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    void SetAlignment(TextAlign a) { Set(alignment_, a); }
    void SetWordWrap(bool v) { Set(wordWrap_, v); }
    // Without a width the label takes the width of its text.
    void SetAutoSize(bool v) { Set(autoSize_, v); }
    void SetVerticalCenter(bool v) { Set(vcenter_, v); }

protected:
    void WriteProps(json& p) const override;

private:
    BiText caption_;
    TextAlign alignment_ = TextAlign::Left;
    bool wordWrap_ = false;
    bool autoSize_ = true;
    bool vcenter_ = false;
};

class Panel : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "panel"; }
    const BiText& Caption() const { return caption_; }
    void SetCaption(BiText t) { Set(caption_, std::move(t)); }
    void SetBorder(bool v) { Set(border_, v); }
    void SetAlignment(TextAlign a) { Set(alignment_, a); }
    // Whether the horizontal positions of the children mirror in a right-to-left form
    // (a room plan keeps its own geometry).
    void SetMirrorChildren(bool v) { Set(mirror_, v); }
    // A CSS class for the panel's look (the caption panel of the forms, toolbars).
    void SetStyleClass(std::string c) { Set(styleClass_, std::move(c)); }

protected:
    void WriteProps(json& p) const override;

private:
    BiText caption_;
    bool border_ = true;
    TextAlign alignment_ = TextAlign::Center;
    bool mirror_ = true;
    std::string styleClass_;
};

class ScrollBox : public Panel {
public:
    using Panel::Panel;
    const char* Kind() const override { return "scrollbox"; }
};

class Image : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "image"; }
    const std::string& Url() const { return url_; }
    void SetUrl(std::string url) { Set(url_, std::move(url)); }
    void SetStretch(bool v) { Set(stretch_, v); }
    void SetProportional(bool v) { Set(proportional_, v); }
    void SetCenter(bool v) { Set(center_, v); }

protected:
    void WriteProps(json& p) const override;

private:
    std::string url_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
};

class ProgressBar : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "progressbar"; }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    void SetPosition(int v) { Set(position_, v); }

protected:
    void WriteProps(json& p) const override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
};

// A block of HTML made by the server (trusted markup of the application, never user text).
class HtmlFrame : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "htmlframe"; }
    void SetHtml(std::string html) { Set(html_, std::move(html)); }

protected:
    void WriteProps(json& p) const override;

private:
    std::string html_;
};

// An embedded page (the report viewer shows a PDF of the session's cache in it).
class UrlFrame : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "urlframe"; }
    const std::string& Url() const { return url_; }
    void SetUrl(std::string url) { Set(url_, std::move(url)); }

protected:
    void WriteProps(json& p) const override;

private:
    std::string url_;
};

const char* TextAlignName(TextAlign a);

}  // namespace web
