#include "bench/load/Waiter.h"

#include <chrono>
#include <future>

namespace load {

Waiter::Waiter(int port) : http_("127.0.0.1", port), side_("127.0.0.1", port) {
    for (httplib::Client* c : {&http_, &side_}) {
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        c->set_read_timeout(60, 0);
    }
}

StepResult Waiter::Start() {
    StepResult r;
    auto reply = http_.Post("/api/start", "{}", "application/json");
    if (!reply || reply->status != 200) {
        r.failure = reply ? "start: HTTP " + std::to_string(reply->status) : "start: no connection";
        return r;
    }
    json j = json::parse(reply->body, nullptr, false);
    std::string set = reply->get_header_value("Set-Cookie");
    if (j.is_discarded() || !j.contains("session") || set.empty()) {
        r.failure = "start: no session";
        return r;
    }
    headers_ = {{"X-Torvane-Session", j["session"].get<std::string>()},
                {"X-Torvane-Token", j["token"].get<std::string>()},
                {"Cookie", set.substr(0, set.find(';'))}};
    return Send({{"type", "start"}, {"args", {{"width", 1280}, {"height", 800}}}});
}

StepResult Waiter::Login(const std::string& user, const std::string& password) {
    if (!Has("XUserName")) {
        StepResult opened = Click("btnLogin");
        if (!opened.ok) return opened;
        if (!Has("XUserName")) {
            opened.ok = false;
            opened.failure = "login: no login dialog";
            return opened;
        }
    }
    StepResult r = Click("btnOk", {{"XUserName", user}, {"XPassword", password}});
    if (r.ok && Has("XUserName")) {
        r.ok = false;
        r.failure = "login: refused";
    }
    return r;
}

bool Waiter::Has(const std::string& name) const { return controls_.count(name) > 0; }

StepResult Waiter::Click(const std::string& name, const std::map<std::string, std::string>& typed) {
    auto it = controls_.find(name);
    if (it == controls_.end()) {
        StepResult r;
        r.failure = "no control " + name;
        return r;
    }
    json values = json::object();
    for (const auto& [field, text] : typed)
        if (auto f = controls_.find(field); f != controls_.end()) values[std::to_string(f->second.id)] = text;
    return Send({{"form", it->second.form}, {"control", it->second.id}, {"type", "click"}, {"values", values}});
}

StepResult Waiter::Send(const json& event) {
    StepResult r;
    json e = event;
    e["seq"] = ++seq_;
    // The event's reply waits while its handler asks a blocking question: ask for that
    // question on a second connection, as the browser does, and answer it.
    auto pending = std::async(std::launch::async, [&] {
        return http_.Post("/api/event", headers_, e.dump(), "application/json");
    });
    while (pending.wait_for(std::chrono::milliseconds(150)) != std::future_status::ready) {
        auto q = side_.Post("/api/pending", headers_, "{}", "application/json");
        json j = q ? json::parse(q->body, nullptr, false) : json();
        if (!j.is_object() || !j.contains("prompt")) continue;
        // A question the road does not expect: count it and say No, so the session goes on.
        if (r.failure.empty()) r.failure = "question: " + j["prompt"].value("text", std::string());
        Apply(j.value("commands", json::array()), r);
        side_.Post("/api/answer", headers_, json{{"prompt", j["prompt"]["prompt"]}, {"answer", 7}}.dump(),
                   "application/json");
    }
    auto reply = pending.get();
    if (!reply) {
        r.failure = "no connection";
        return r;
    }
    if (reply->status != 200) {
        r.failure = "HTTP " + std::to_string(reply->status);
        return r;
    }
    json j = json::parse(reply->body, nullptr, false);
    if (j.is_discarded() || j.value("reload", false)) {
        r.failure = "session reloaded";
        return r;
    }
    Apply(j["commands"], r);
    r.ok = r.failure.empty();
    return r;
}

void Waiter::Apply(const json& commands, StepResult& result) {
    if (!commands.is_array()) return;
    for (const auto& c : commands) {
        const std::string cmd = c.value("cmd", "");
        if (cmd == "form") {
            uint64_t form = c["form"].value("id", uint64_t(0));
            for (const auto& n : formControls_[form]) controls_.erase(n);
            formControls_[form].clear();
            Index(form, c["form"]);
        } else if (cmd == "close") {
            uint64_t form = c.value("id", uint64_t(0));
            for (const auto& n : formControls_[form]) controls_.erase(n);
            formControls_.erase(form);
        } else if (cmd == "create") {
            // A control added to a live window: find its window by the parent's id.
            uint64_t parent = c.value("parent", uint64_t(0));
            for (const auto& [name, ctl] : controls_)
                if (ctl.id == parent || ctl.form == parent) {
                    Index(ctl.form, c["node"]);
                    break;
                }
        } else if (cmd == "message") {
            result.messages.push_back(c.value("text", std::string()));
        }
    }
}

void Waiter::Index(uint64_t form, const json& node) {
    const std::string name = node.value("name", std::string());
    if (!name.empty() && node.contains("id")) {
        controls_[name] = {form, node["id"].get<uint64_t>()};
        formControls_[form].push_back(name);
    }
    if (node.contains("children"))
        for (const auto& child : node["children"]) Index(form, child);
}

}  // namespace load
