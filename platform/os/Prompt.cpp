/*
 * Keeps the process-wide resolver behind a mutex. CurrentPromptHost copies it under the lock and
 * calls the copy outside the lock.
 */
#include "platform/os/Prompt.h"

#include <mutex>

namespace os {
namespace {
std::mutex g_mutex;
PromptHostResolver g_resolver;
}  // namespace

void SetPromptHostResolver(PromptHostResolver resolver) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_resolver = std::move(resolver);
}

PromptHost* CurrentPromptHost() {
    PromptHostResolver r;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        r = g_resolver;
    }
    return r ? r() : nullptr;
}

}  // namespace os
