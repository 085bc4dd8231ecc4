#pragma once
// One simulated waiter: a browser session driven over loopback by the client's own event
// protocol (start, event, pending, answer), finding controls by name in the form trees the
// server sends, as the browser client keeps them.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace load {

using json = nlohmann::json;

// The outcome of one user action: whether it worked, and the texts of the boxes it showed.
struct StepResult {
    bool ok = false;
    std::vector<std::string> messages;  // error, information and warning boxes, in order
    std::string failure;                // why it did not work (transport, reload, forbidden, prompt)
};

class Waiter {
public:
    explicit Waiter(int port);

    StepResult Start();
    // Opens the login dialog when it is not up already and logs in with these credentials.
    StepResult Login(const std::string& user, const std::string& password);
    // A click on a control named `name` (of the newest window that has one), with typed values.
    StepResult Click(const std::string& name, const std::map<std::string, std::string>& typed = {});
    bool Has(const std::string& name) const;

private:
    struct Control {
        uint64_t form = 0, id = 0;
    };
    StepResult Send(const json& event);
    void Apply(const json& commands, StepResult& result);
    void Index(uint64_t form, const json& node);

    httplib::Client http_;
    httplib::Client side_;  // the pending question and its answer
    httplib::Headers headers_;
    int64_t seq_ = 0;
    std::map<std::string, Control> controls_;   // by name; a later window's control wins
    std::map<uint64_t, std::vector<std::string>> formControls_;
};

}  // namespace load
