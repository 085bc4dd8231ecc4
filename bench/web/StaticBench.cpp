// Loads the client's files the way a browser opening the page does (the page, then every
// stylesheet and script of the client folder, over one keep-alive connection per browser) and
// measures the time of a page load and the server's processor time per page load: for a
// first visit, which holds no copies, and for a return visit, which asks again with the
// validator it was given (a server that gives none sends every file again).
// Usage: bench_static [--browsers N] [--seconds S] [--app DIR]
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Percentile.h"
#include "platform/web/Server.h"

using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// The page first, then the client's other files in a fixed order.
std::vector<std::string> PageFiles(const std::filesystem::path& client) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(client))
        if (e.is_regular_file() && e.path().filename() != "index.html")
            files.push_back("/client/" + e.path().lexically_relative(client).generic_string());
    std::sort(files.begin(), files.end());
    files.insert(files.begin(), "/");
    return files;
}

// A browser's connection: a plain HTTP/1.1 client that reads a 304 as the end of its reply.
struct Browser {
    asio::io_context io;
    asio::ip::tcp::socket socket{io};
    beast::flat_buffer buffer;
    std::map<std::string, std::string> etags;  // by path, as the last reply gave them

    asio::ip::tcp::endpoint server;
    bool connected = false;

    explicit Browser(int port) : server(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)) {}

    // Connects again where the server ended the connection (after its requests per connection).
    void Connect() {
        if (connected) return;
        beast::error_code ec;
        socket.close(ec);
        buffer.clear();
        socket.connect(server);
        socket.set_option(asio::ip::tcp::no_delay(true));
        connected = true;
    }

    // One page load; false when a file did not come. Adds the bytes received to bytes.
    bool Load(const std::vector<std::string>& files, bool revalidate, long& bytes) {
        for (const auto& path : files) {
            http::request<http::empty_body> req{http::verb::get, path, 11};
            req.set(http::field::host, "127.0.0.1");
            req.set(http::field::accept_encoding, "gzip, deflate, br");
            if (revalidate)
                if (auto it = etags.find(path); it != etags.end()) req.set(http::field::if_none_match, it->second);
            http::response<http::string_body> res;
            beast::error_code ec;
            Connect();
            http::write(socket, req, ec);
            if (!ec) http::read(socket, buffer, res, ec);
            connected = !ec && res.keep_alive();
            const int status = ec ? 0 : static_cast<int>(res.result_int());
            if (status != 304 && (status != 200 || res.body().empty())) {
                static std::atomic<int> shown{0};
                if (shown++ < 3) std::fprintf(stderr, "%s failed: %s %d\n", path.c_str(), ec.message().c_str(), status);
                return false;
            }
            bytes += static_cast<long>(res.body().size());
            if (auto etag = res.find(http::field::etag); etag != res.end()) etags[path] = std::string(etag->value());
        }
        return true;
    }
};

struct Result {
    double loadsPerSecond = 0, p50 = 0, p99 = 0;  // milliseconds
    double serverCpuPerLoad = 0;                  // microseconds
    double bytesPerLoad = 0;
    long errors = 0;
};

Result Drive(int port, int browsers, double seconds, const std::vector<std::string>& files, bool revalidate) {
    std::atomic<bool> measuring{false}, stop{false};
    std::atomic<long> errors{0}, bytes{0};
    std::atomic<int> ready{0};
    std::vector<std::vector<double>> lat(browsers);
    std::vector<clockid_t> cpu(browsers);
    std::vector<std::thread> threads;
    for (int i = 0; i < browsers; ++i) {
        threads.emplace_back([&, i] {
            Browser b(port);
            pthread_getcpuclockid(pthread_self(), &cpu[i]);
            long none = 0;
            b.Load(files, false, none);  // the copies and validators a return visit holds
            ++ready;
            while (!stop) {
                long got = 0;
                auto t0 = Clock::now();
                bool ok = b.Load(files, revalidate, got);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                if (!ok) ++errors;
                if (measuring) {
                    lat[i].push_back(ms);
                    bytes += got;
                }
            }
        });
    }
    while (ready < browsers) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm-up
    auto clientCpu = [&] {
        double s = 0;
        for (clockid_t c : cpu) s += CpuSeconds(c);
        return s;
    };
    const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), clients0 = clientCpu();
    measuring = true;
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    const double process1 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), clients1 = clientCpu();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (auto& t : threads) t.join();
    const std::vector<double> all = benchsupport::Merged(lat);
    Result r;
    r.errors = errors;
    if (all.empty()) return r;
    r.loadsPerSecond = all.size() / took;
    r.p50 = benchsupport::Percentile(all, 0.5);
    r.p99 = benchsupport::Percentile(all, 0.99);
    r.serverCpuPerLoad = ((process1 - process0) - (clients1 - clients0)) * 1e6 / all.size();
    r.bytesPerLoad = static_cast<double>(bytes) / all.size();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int browsers = 8;
    double seconds = 5;
    std::filesystem::path app = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "app";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--browsers") && i + 1 < argc) browsers = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--app") && i + 1 < argc) app = argv[++i];
    }
    const auto files = PageFiles(app / "client");

    web::ServerOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.appDir = app;
    web::Server server(o);
    const int port = server.Bind();
    std::thread serving([&] { server.Run(); });

    const Result first = Drive(port, browsers, seconds, files, false);
    const Result again = Drive(port, browsers, seconds, files, true);

    std::printf("%zu files a page load, %d browsers, %.1f s each, loopback keep-alive\n", files.size(), browsers,
                seconds);
    std::printf("%-14s %10s %9s %9s %14s %12s %7s\n", "", "loads/s", "p50 ms", "p99 ms", "server us/load", "bytes/load",
                "errors");
    for (auto [name, r] : {std::pair{"first visit", first}, std::pair{"return visit", again}})
        std::printf("%-14s %10.0f %9.2f %9.2f %14.0f %12.0f %7ld\n", name, r.loadsPerSecond, r.p50, r.p99,
                    r.serverCpuPerLoad, r.bytesPerLoad, r.errors);

    server.Stop();
    serving.join();
    return 0;
}
