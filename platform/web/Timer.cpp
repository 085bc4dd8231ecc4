/*
 * Hands a browser "timer" tick to OnTimer; other events go to Control.
 */
#include "platform/web/Timer.h"

namespace web {

bool Timer::Dispatch(const std::string& type, const json& args) {
    return type == "timer" ? Fire(OnTimer) : Control::Dispatch(type, args);
}

}  // namespace web
