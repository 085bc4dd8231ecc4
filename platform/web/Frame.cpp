/*
 * Keeps a process-wide table from frame class names, compared without regard to case, to factories
 * behind one mutex, and builds frames from it by name.
 */
#include "platform/web/Frame.h"

#include <strings.h>

#include <map>
#include <mutex>

namespace web {
namespace {

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::mutex g_mutex;
std::map<std::string, FrameFactory, NoCase>& Registry() {
    // A function-local static, built on first use, so a registration made from another static
    // initialiser finds it ready.
    static std::map<std::string, FrameFactory, NoCase> r;
    return r;
}

}  // namespace

Frame::Frame(Control* parent, std::string name) : Control(parent, std::move(name)) {}

Frame::~Frame() {
    Detach();
    FreeComponents();
}

void RegisterFrameClass(const std::string& className, FrameFactory factory) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Registry()[className] = std::move(factory);
}

Frame* CreateFrame(const std::string& className, Control* parent) {
    FrameFactory f;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Registry().find(className);
        if (it == Registry().end()) return nullptr;
        f = it->second;
    }
    // The factory is copied out and runs after the lock is released, so it may itself register
    // classes or create nested frames without deadlocking on the mutex.
    return f(parent);
}

}  // namespace web
