#pragma once
// A reusable block of controls created by a registered class name inside a container,
// destroyed and created again as a whole. It owns the components made in its constructor.
#include <functional>
#include <string>

#include "platform/web/Control.h"

namespace web {

class Frame : public Control, public ComponentOwner {
public:
    Frame(Control* parent, std::string name);
    ~Frame() override;
    const char* Kind() const override { return "frame"; }
    ComponentOwner* AsOwner() override { return this; }
    Form* OwnerForm() override { return Control::OwnerForm(); }
    // Horizontal positions of the children mirror in a right-to-left form unless turned off.
    void SetMirrorChildren(bool v) { Set(mirror_, v); }

protected:
    void WriteProps(json& p) const override { p["mirror"] = mirror_; }

private:
    bool mirror_ = true;
};

using FrameFactory = std::function<Frame*(Control* parent)>;

// Registered once at start, before the first session; read-only afterwards.
void RegisterFrameClass(const std::string& className, FrameFactory factory);
// A new frame of the class inside parent, or nullptr for an unknown class name.
Frame* CreateFrame(const std::string& className, Control* parent);

}  // namespace web
