#include "DevService.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "AccountApi.h"
#include "CatalogueApi.h"
#include "ContentCatalogue.h"
#include "SampleGenerator.h"
#include "ServiceStore.h"

namespace devservice {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Exactly "application/json": the server gzips answers of this type when the client asks.
constexpr const char* JSON_TYPE = "application/json";
constexpr size_t MAX_BODY = 16 * 1024 * 1024;

long long NowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string ContentType(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {{".zip", "application/zip"},
                                                                {".png", "image/png"},
                                                                {".jpg", "image/jpeg"},
                                                                {".wav", "audio/wav"},
                                                                {".json", JSON_TYPE},
                                                                {".txt", "text/plain;charset=utf-8"},
                                                                {".html", "text/html;charset=utf-8"}};
    for (const auto& [ext, type] : types)
        if (path.ends_with(ext)) return type;
    return "application/octet-stream";
}

// Sends body through a provider that stops after cutAfter bytes, leaving the
// client with a connection closed before the announced length.
void SendCut(httplib::Response& res, std::string body, const std::string& type, long long cutAfter) {
    auto data = std::make_shared<std::string>(std::move(body));
    const size_t size = data->size();
    res.set_content_provider(
        size, type, [data, cutAfter](size_t offset, size_t length, httplib::DataSink& sink) {
            if (static_cast<long long>(offset) >= cutAfter) return false;
            size_t n = std::min(length, static_cast<size_t>(cutAfter - static_cast<long long>(offset)));
            sink.write(data->data() + offset, n);
            return true;
        });
}

// Every text an endpoint reads: the query parameters, the account proof and the body.
bool ReadableText(const httplib::Request& req) {
    for (const auto& [key, value] : req.params)
        if (!IsUtf8(key) || !IsUtf8(value)) return false;
    return IsUtf8(req.get_header_value(PROOF_HEADER)) && IsUtf8(req.body);
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Decimal digits, saturating at the largest size; none when `text` is not all digits.
std::optional<size_t> Digits(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    size_t value = 0;
    for (char c : text) {
        const size_t digit = static_cast<size_t>(c - '0');
        if (value > (SIZE_MAX - digit) / 10) return SIZE_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// What a "Range" header asks of a file of `size` bytes, after RFC 9110
// (section 14): a header that is absent, of another unit or invalid is ignored
// and the whole file goes out; of a valid set, only satisfiable ranges count
// (a suffix range is the last N bytes, a range past the end is cut at it);
// none satisfiable answers 416, one answers 206, several the whole file.
struct RangeAnswer {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    size_t first = 0, last = 0;
};

RangeAnswer AnswerRange(const std::string& header, size_t size) {
    const size_t equals = header.find('=');
    if (header.empty() || equals == std::string::npos) return {};
    std::string unit = Trimmed(header.substr(0, equals));
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (unit != "bytes") return {};
    std::vector<RangeAnswer> satisfiable;
    bool emptyFileSuffix = false;
    std::stringstream rangeList(header.substr(equals + 1));
    std::string range;
    while (std::getline(rangeList, range, ',')) {
        range = Trimmed(range);
        if (range.empty()) continue;
        const size_t dash = range.find('-');
        if (dash == std::string::npos) return {};
        const std::string from = range.substr(0, dash), to = range.substr(dash + 1);
        if (from.empty()) {
            auto length = Digits(to);
            if (!length) return {};
            if (*length == 0) continue;
            if (size == 0) {
                emptyFileSuffix = true;  // satisfiable, and nothing to send but the empty file
                continue;
            }
            satisfiable.push_back({RangeAnswer::Part, size - std::min(*length, size), size - 1});
            continue;
        }
        auto first = Digits(from);
        auto last = to.empty() ? std::optional<size_t>(SIZE_MAX) : Digits(to);
        if (!first || !last || *last < *first) return {};
        if (*first >= size) continue;
        satisfiable.push_back({RangeAnswer::Part, *first, std::min(*last, size - 1)});
    }
    if (satisfiable.size() == 1) return satisfiable.front();
    if (satisfiable.empty() && !emptyFileSuffix) return {RangeAnswer::Unsatisfiable};
    return {};
}

}  // namespace

DevService::DevService(ServiceOptions opts) : options(std::move(opts)) {
    for (const FaultRule& f : options.faults) faults.Set(f);
    faults.SetForceUpdate(options.forceUpdate);
}

DevService::~DevService() {
    Stop();
}

void DevService::Log(const std::string& line) const {
    if (!options.quiet) std::fprintf(stderr, "devservice: %s\n", line.c_str());
}

bool DevService::Start(std::string* error) {
    auto fail = [error](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    if (options.contentDir.empty()) return fail("no content folder given");
    std::error_code ec;
    if (options.generateIfEmpty &&
        !fs::exists(fs::path(options.contentDir) / samplegen::CATALOGUE_FILE, ec)) {
        Log("generating sample content into " + options.contentDir);
        std::string genError;
        if (!samplegen::GenerateSampleContent(options.contentDir, &genError))
            return fail("content generation failed: " + genError);
    }
    catalogue = std::make_unique<ContentCatalogue>();
    std::string loadError;
    if (!catalogue->Load(options.contentDir, &loadError)) return fail(loadError);

    std::string stateDir = options.stateDir.empty() ? options.contentDir + "-state" : options.stateDir;
    fs::create_directories(stateDir, ec);
    if (ec) return fail("cannot create state folder " + stateDir + ": " + ec.message());
    store = std::make_unique<ServiceStore>();
    std::string storeError;
    if (!store->Open((fs::path(stateDir) / "devservice.sqlite").string(), &storeError))
        return fail(storeError);

    clockOffset = options.clockOffsetSeconds;
    catalogueApi = std::make_unique<CatalogueApi>(*catalogue, *store, faults, NowUnix(),
                                                  [this] { return NowUnix() + clockOffset.load(); });
    accountApi = std::make_unique<AccountApi>(*store);
    server = std::make_unique<httplib::Server>();
    server->set_payload_max_length(MAX_BODY);
    // Stop() waits for connections the client keeps open; a short idle time keeps that wait short.
    server->set_keep_alive_timeout(1);
    // The library's default shares the port (SO_REUSEPORT): a second service started on a taken
    // port would then answer half of the app's requests. Reusing a port in TIME_WAIT is enough.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Without it a small answer on a kept-alive connection waits for the client's
    // delayed acknowledgement (about 40 ms a request); accepted sockets take it from the listener.
    server->set_tcp_nodelay(true);
    Routes();

    if (options.port == 0) {
        port = server->bind_to_any_port(options.host);
        if (port <= 0) return fail("cannot bind " + options.host);
    } else {
        if (!server->bind_to_port(options.host, options.port))
            return fail("cannot bind " + options.host + ":" + std::to_string(options.port));
        port = options.port;
    }
    if (!options.publicUrl.empty()) {
        origin = options.publicUrl;
        while (!origin.empty() && origin.back() == '/') origin.pop_back();
    } else {
        std::string host = options.host == "0.0.0.0" ? "127.0.0.1" : options.host;
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        origin = "http://" + host + ":" + std::to_string(port);
    }
    if (!FaultTable::IsLoopbackPeer(options.host) && options.host != "localhost")
        Log("warning: listening on " + options.host +
            "; the control route still answers loopback peers only");
    catalogueApi->SetOrigin(origin);
    listenEnded = false;
    thread = std::thread([this] {
        server->listen_after_bind();
        listenEnded = true;
    });
    Log("serving " + options.contentDir + " at " + origin);
    return true;
}

void DevService::Stop() {
    if (!server) return;
    if (thread.joinable()) {
        // stop() only takes effect once the accept loop runs: a stop before it is lost and the
        // join would wait for ever, however long a loaded machine takes to start the thread.
        while (!server->is_running() && !listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server->stop();
        thread.join();
    }
    server.reset();
}

void DevService::Wait() {
    if (thread.joinable()) thread.join();
}

void DevService::Routes() {
    using Handler = std::function<ApiAnswer(const httplib::Request&)>;
    httplib::Server& s = *server;

    // Every API route goes through the fault table first; the answer is the JSON envelope.
    auto api = [this](Handler handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            auto fault = faults.Take(req.path);
            if (fault && fault->delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
            if (fault && fault->status != 0) {
                res.status = fault->status;
                res.set_content(ApiAnswer::Fail(fault->status, "injected status").Envelope(), JSON_TYPE);
            } else if (fault && fault->body == "garbage") {
                res.set_content("<html>\x01 not json {{", JSON_TYPE);
            } else if (fault && fault->body == "wrongType") {
                res.set_content(R"({"errno":"zero","errmsg":17,"data":[true,"x"]})", JSON_TYPE);
            } else if (fault && fault->body == "empty") {
                res.set_content("", JSON_TYPE);
            } else if (!ReadableText(req)) {
                // Refused before any endpoint runs, so nothing of it is stored.
                res.set_content(
                    ApiAnswer::Fail(ERR_BAD_PARAMETER, "the request holds text that is not UTF-8").Envelope(),
                    JSON_TYPE);
                Log(req.method + " " + req.path + " errno " + std::to_string(ERR_BAD_PARAMETER) +
                    " (not UTF-8)");
                return;
            } else {
                ApiAnswer answer = handler(req);
                if (fault && fault->cutAfterBytes >= 0)
                    SendCut(res, answer.Envelope(), JSON_TYPE, fault->cutAfterBytes);
                else
                    res.set_content(answer.Envelope(), JSON_TYPE);
                Log(req.method + " " + req.path + " errno " + std::to_string(answer.errnum));
                return;
            }
            Log(req.method + " " + req.path + " (injected fault)");
        };
    };
    CatalogueApi& c = *catalogueApi;
    AccountApi& a = *accountApi;
    auto get = [&](const char* path, Handler h) { s.Get(path, api(std::move(h))); };
    get("/brindle/novel/v2/homepage", [&c](const httplib::Request& r) { return c.Homepage(r.params); });
    get("/brindle/textnovel/list", [&c](const httplib::Request& r) { return c.TextNovelList(r.params); });
    get("/brindle/novel/listbanner", [&c](const httplib::Request& r) { return c.Banners(r.params); });
    get("/brindle/novel/getids", [&c](const httplib::Request& r) { return c.NovelsByIds(r.params); });
    get("/brindle/category/listcategory", [&c](const httplib::Request& r) { return c.Categories(r.params); });
    get("/brindle/category/listcategorynovel",
        [&c](const httplib::Request& r) { return c.CategoryNovels(r.params); });
    get("/brindle/textnovel/chapter",
        [&c](const httplib::Request& r) { return c.TextChapterList(r.params); });
    get("/brindle/textnovel/content", [&c](const httplib::Request& r) { return c.TextContent(r.params); });
    get("/brindle/mission/list", [&c](const httplib::Request& r) { return c.Missions(r.params); });
    get("/brindle/novel/updateshare", [&c](const httplib::Request& r) { return c.Share(r.params, false); });
    get("/brindle/chatnovel/updateshare",
        [&c](const httplib::Request& r) { return c.Share(r.params, true); });
    get("/brindle/novel/updatevote", [&c](const httplib::Request& r) { return c.Vote(r.params, false); });
    get("/brindle/chatnovel/updatevote", [&c](const httplib::Request& r) { return c.Vote(r.params, true); });
    get("/brindle/novel/getdetail", [&c](const httplib::Request& r) { return c.Detail(r.params); });
    get("/brindle/novel/achievement", [&c](const httplib::Request& r) { return c.Achievements(r.params); });
    get("/brindle/forceupdate", [&c](const httplib::Request& r) { return c.ForceUpdate(r.params); });
    get("/brindle/passport/login",
        [&a](const httplib::Request& r) { return a.Login(r.params, r.get_header_value(PROOF_HEADER)); });
    s.Post("/brindle/passport/userst", api([&a](const httplib::Request& r) { return a.Upload(r.body); }));
    get("/subscription/push/updatedevice",
        [&a](const httplib::Request& r) { return a.RegisterPushToken(r.params); });

    // Content files, with "Range" answered by 206 and the rest of the file.
    s.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        auto fault = faults.Take(req.path);
        if (fault && fault->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        if (fault && fault->status != 0) {
            res.status = fault->status;
            res.set_content("injected status", "text/plain");
            return;
        }
        auto path = catalogue->FilePath(req.path);
        std::error_code ec;
        if (!path || !fs::is_regular_file(*path, ec)) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
            Log("GET " + req.path + " -> 404");
            return;
        }
        const auto size = static_cast<size_t>(fs::file_size(*path, ec));
        const RangeAnswer range = AnswerRange(req.get_header_value("Range"), size);
        // The library would apply the ranges it parsed on top of this answer;
        // this route answers them itself. (Its request object is not const.)
        const_cast<httplib::Request&>(req).ranges.clear();
        res.set_header("Accept-Ranges", "bytes");
        if (range.kind == RangeAnswer::Unsatisfiable) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            Log("GET " + req.path + " -> 416");
            return;
        }
        size_t from = 0, length = size;
        if (range.kind == RangeAnswer::Part) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                std::to_string(range.last) + "/" + std::to_string(size));
            from = range.first;
            length = range.last - range.first + 1;
        }
        auto file = std::make_shared<std::ifstream>(*path, std::ios::binary);
        auto sent = std::make_shared<long long>(0);
        const long long cut = fault ? fault->cutAfterBytes : -1;
        res.set_content_provider(
            length, ContentType(*path),
            [file, sent, cut, from](size_t offset, size_t length, httplib::DataSink& sink) {
                size_t chunk = std::min<size_t>(length, 64 * 1024);
                if (cut >= 0) {
                    if (*sent >= cut) return false;
                    chunk = std::min<size_t>(chunk, static_cast<size_t>(cut - *sent));
                }
                std::vector<char> buffer(chunk);
                file->seekg(static_cast<std::streamoff>(from + offset));
                file->read(buffer.data(), static_cast<std::streamsize>(chunk));
                if (file->gcount() <= 0) return false;
                sink.write(buffer.data(), static_cast<size_t>(file->gcount()));
                *sent += file->gcount();
                return true;
            });
        Log("GET " + req.path + (range.kind == RangeAnswer::Part ? " (range)" : ""));
    });

    // The control route answers loopback peers only.
    auto control = [](std::function<ApiAnswer(const httplib::Request&)> h) {
        return [h](const httplib::Request& req, httplib::Response& res) {
            if (!FaultTable::IsLoopbackPeer(req.remote_addr)) {
                res.status = 403;
                res.set_content(
                    ApiAnswer::Fail(403, "the control route answers loopback peers only").Envelope(),
                    JSON_TYPE);
                return;
            }
            res.set_content(h(req).Envelope(), JSON_TYPE);
        };
    };
    s.Get("/__control/faults",
          control([this](const httplib::Request&) { return ApiAnswer::Ok(faults.List()); }));
    s.Post("/__control/faults", control([this](const httplib::Request& req) {
               json body;
               try {
                   body = json::parse(req.body);
               } catch (const json::exception&) {
                   return ApiAnswer::Fail(ERR_BAD_BODY, "a fault is a JSON object (or a list of them)");
               }
               std::vector<FaultRule> rules;
               for (const json& item : body.is_array() ? body : json::array({body})) {
                   std::string problem;
                   auto rule = FaultTable::FromJson(item, &problem);
                   if (!rule) return ApiAnswer::Fail(ERR_BAD_PARAMETER, problem);
                   rules.push_back(*rule);
               }
               for (const FaultRule& r : rules) faults.Set(r);
               return ApiAnswer::Ok(faults.List());
           }));
    s.Delete("/__control/faults", control([this](const httplib::Request& req) {
                 faults.Clear(req.get_param_value("path"));
                 return ApiAnswer::Ok(faults.List());
             }));
    s.Post("/__control/forceupdate", control([this](const httplib::Request& req) {
               json body = json::parse(req.body, nullptr, false);
               if (!body.is_object() || !body.contains("forceUpdate") ||
                   !body["forceUpdate"].is_number_integer())
                   return ApiAnswer::Fail(ERR_BAD_BODY, "expected {\"forceUpdate\": 0 or 1}");
               faults.SetForceUpdate(body["forceUpdate"].get<int>() != 0);
               return ApiAnswer::Ok(faults.List());
           }));
    s.Post("/__control/checkin", control([this](const httplib::Request& req) {
               json body = json::parse(req.body, nullptr, false);
               const bool stamp = body.is_object() && body.contains("missionUpdateTime");
               const bool days = body.is_object() && body.contains("mission");
               const bool milestones = body.is_object() && body.contains("continuousMission");
               if (!body.is_object() || !(stamp || days || milestones) ||
                   (stamp && !body["missionUpdateTime"].is_number_integer()) ||
                   (days && !body["mission"].is_array()) ||
                   (milestones && !body["continuousMission"].is_array()))
                   return ApiAnswer::Fail(ERR_BAD_BODY,
                                          "expected {\"missionUpdateTime\": number, \"mission\": [...], "
                                          "\"continuousMission\": [...]} with at least one of them");
               bool stored = true;
               if (stamp)
                   stored = store->SetSetting("missionUpdateTime",
                                              std::to_string(body["missionUpdateTime"].get<long long>()));
               // The lists are served as given: a client must cope with whatever a service sends.
               if (stored && days) stored = store->SetSetting("mission", body["mission"].dump());
               if (stored && milestones)
                   stored = store->SetSetting("continuousMission", body["continuousMission"].dump());
               if (!stored) return ApiAnswer::Fail(ERR_STORE, "could not store the setting");
               json answer = json::object();
               for (const char* key : {"missionUpdateTime", "mission", "continuousMission"})
                   if (body.contains(key)) answer[key] = body[key];
               return ApiAnswer::Ok(answer);
           }));
    s.Post("/__control/clock", control([this](const httplib::Request& req) {
               json body = json::parse(req.body, nullptr, false);
               if (!body.is_object() || !body.contains("offsetSeconds") ||
                   !body["offsetSeconds"].is_number_integer())
                   return ApiAnswer::Fail(ERR_BAD_BODY, "expected {\"offsetSeconds\": number}");
               clockOffset = body["offsetSeconds"].get<long long>();
               return ApiAnswer::Ok({{"offsetSeconds", clockOffset.load()}});
           }));

    // Unknown paths get the envelope too, so a client reads a clear failure.
    s.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The library answers a Range header it cannot parse (another unit, an
        // invalid set, a number past its own) with 416 before any route runs;
        // the file is answered here by the same rules as in its route. The
        // route's own 416 already names the size.
        if (res.status == 416 && !res.has_header("Content-Range") && req.path.rfind("/files/", 0) == 0) {
            auto path = catalogue->FilePath(req.path);
            std::error_code ec;
            if (path && fs::is_regular_file(*path, ec)) {
                std::ifstream file(*path, std::ios::binary);
                const std::string body((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
                const RangeAnswer range = AnswerRange(req.get_header_value("Range"), body.size());
                const_cast<httplib::Request&>(req).ranges.clear();
                res.set_header("Accept-Ranges", "bytes");
                if (range.kind == RangeAnswer::Unsatisfiable) {
                    res.set_header("Content-Range", "bytes */" + std::to_string(body.size()));
                    return;
                }
                res.status = range.kind == RangeAnswer::Part ? 206 : 200;
                if (range.kind == RangeAnswer::Part)
                    res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                        std::to_string(range.last) + "/" +
                                                        std::to_string(body.size()));
                res.set_content(range.kind == RangeAnswer::Part
                                    ? body.substr(range.first, range.last - range.first + 1)
                                    : body,
                                ContentType(*path));
                Log("GET " + req.path + " (range read here)");
                return;
            }
        }
        if (res.body.empty() && !res.content_length_ && res.status == 404)
            res.set_content(ApiAnswer::Fail(404, "no such endpoint: " + req.path).Envelope(), JSON_TYPE);
    });
}

}  // namespace devservice
