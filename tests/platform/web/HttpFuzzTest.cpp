// The request reader over damaged requests: whatever the bytes, it refuses with a status or
// yields requests that hold no control character in any header and exactly the declared
// body, and the way the bytes are cut into reads changes nothing. A fixed seed and a bounded
// count keep the run short and the same every time.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/web/HttpMessage.h"

using namespace web::http;

namespace {

// What a connection's bytes come to: each request (method, target, headers, body) or the
// refusal that ended them, and whether bytes of an unfinished request were left.
std::string Outcome(const std::string& bytes, std::mt19937* cut) {
    RequestReader reader;
    std::string in, out;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t n = cut ? 1 + (*cut)() % 23 : bytes.size();
        in.append(bytes, at, n);
        at += n;
        for (;;) {
            auto step = reader.Feed(in);
            if (step == RequestReader::Step::More) break;
            if (step == RequestReader::Step::Refused) return out + "refused " + std::to_string(reader.Refusal());
            if (step == RequestReader::Step::Head) {
                if (reader.BodyLength() > 1024 * 1024) return out + "too large";
                reader.AllowBody();
                continue;
            }
            const Request r = reader.Take();
            out += r.method + " " + r.target + " " + r.version + "\n";
            for (const auto& [k, v] : r.headers) {
                out += k + ": " + v + "\n";
                for (unsigned char c : k + v)
                    if ((c < 32 && c != '\t') || c == 127) ADD_FAILURE() << "a control character in " << k;
            }
            EXPECT_TRUE(r.method == "GET" || r.method == "HEAD" || r.method == "POST") << r.method;
            EXPECT_EQ(r.path.substr(0, 1), "/");
            const std::string length = r.get_header_value("Content-Length");
            EXPECT_EQ(r.body.size(), length.empty() ? 0 : std::stoull(length.substr(0, length.find(','))));
            out += "body " + std::to_string(r.body.size()) + "\n";
        }
    }
    return out + (reader.Started() || !in.empty() ? "unfinished" : "");
}

std::string Mutate(const std::string& good, std::mt19937& rng) {
    static const std::string special[] = {"\r",
                                          "\n",
                                          "\r\n",
                                          std::string(1, '\0'),
                                          " ",
                                          "\t",
                                          ":",
                                          ",",
                                          "\r\n ",
                                          "\r\n\r\n",
                                          "Content-Length: 5\r\n",
                                          "Host: y\r\n",
                                          "Transfer-Encoding: chunked\r\n",
                                          "%",
                                          "\x7f",
                                          "\xff",
                                          "http://"};
    std::string s = good;
    auto pick = [&](size_t n) { return n == 0 ? 0 : size_t(rng() % n); };
    for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i) {
        switch (rng() % 6) {
            case 0: s.resize(pick(s.size() + 1)); break;
            case 1:
                if (!s.empty()) s[pick(s.size())] = char(rng());
                break;
            case 2: s.insert(pick(s.size() + 1), special[rng() % std::size(special)]); break;
            case 3: {
                size_t at = pick(s.size() + 1);
                s.erase(at, pick(16));
                break;
            }
            case 4: {  // a line repeated
                size_t a = s.find("\r\n", pick(s.size() + 1));
                size_t b = a == std::string::npos ? a : s.find("\r\n", a + 2);
                if (b != std::string::npos) s.insert(a, s.substr(a, b - a));
                break;
            }
            case 5: s.insert(pick(s.size() + 1), std::string(pick(300), char('a' + rng() % 26))); break;
        }
    }
    return s;
}

TEST(HttpFuzz, DamagedRequestsAreRefusedOrReadAlikeHoweverTheyArrive) {
    const std::string corpus[] = {
        "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /client/app.js?v=1&a=%20b HTTP/1.1\r\nHost: 127.0.0.1:8095\r\nAccept-Encoding: gzip, br\r\n"
        "If-None-Match: \"1-2\"\r\nCookie: tv_0123456789abcdef=00\r\n\r\n",
        "POST /api/event HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 17\r\n"
        "X-Torvane-Session: 0123456789abcdef\r\n\r\n{\"type\":\"click\"}\n",
        "HEAD /imgs/a.png HTTP/1.0\r\n\r\n",
        "GET http://x/files/a.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "POST /api/start HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n{}"
        "GET /next HTTP/1.1\r\nHost: x\r\n\r\n",
    };
    constexpr int kCount = 20000;
    std::mt19937 rng(1337);
    std::map<std::string, int> kinds;
    for (int i = 0; i < kCount; ++i) {
        const std::string bytes = Mutate(corpus[i % std::size(corpus)], rng);
        const std::string whole = Outcome(bytes, nullptr);
        const std::string pieces = Outcome(bytes, &rng);
        ASSERT_EQ(whole, pieces) << "#" << i << ": " << testing::PrintToString(bytes);
        ++kinds[whole.substr(0, whole.find(' ', whole.find("refused") == 0 ? 8 : 0))];
    }
    // The damage reached every kind of outcome: requests read, refusals, unfinished heads.
    EXPECT_GT(kinds.size(), 3u);
}

}  // namespace
