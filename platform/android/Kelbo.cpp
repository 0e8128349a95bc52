/*
 * Answers the Java-side calls of the simulated business SDK out of one KelboState held by the Java
 * runtime. RegisterKelboClasses binds class and method names to lambdas that take that state's
 * mutex, so calls may come from different threads. Start-up has an order:
 * setPrivacyPolicyState(true), then initAfterPrivacyPolicyAccepted, which settles the token; until
 * then getToken gives an empty string and Send does nothing. Usage records go from Record into a
 * pending list, then as a batch to the SDK worker and on to the usage file, and return to the list
 * if the write fails.
 */
#include "android/Kelbo.h"

#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "android/JavaClassRegistry.h"
#include "android/JavaCollections.h"
#include "android/JavaRuntime.h"
#include "android/KelboInternal.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace eng::java {
namespace {

using C = KelboClasses;
// Limits the snapshot history only. The pending list is not cut, so a record that has dropped out
// of the history is still sent.
constexpr size_t kHistory = 2000;

// The mutex guards the other fields. It is not recursive, so code that holds it must not call
// Once, Snapshot or another function that locks it.
struct KelboState {
    std::mutex mutex;
    bool privacyAccepted = false;
    bool initialised = false;
    std::string token;
    std::optional<std::string> channel;
    // nullopt means abtest.json has not been looked at yet; an empty map means it was and gave no
    // parameters, and it is not read again.
    std::optional<std::map<std::string, std::string>> params;
    std::vector<std::string> diversions;
    std::deque<UsageRecord> records;  ///< the latest kHistory, for snapshots
    std::vector<UsageRecord> pending;
    // Counts records once their batch is written and flushed; DropRecords leaves it alone.
    size_t sent = 0;
    JavaObjectPtr modules, usage, pellum, fendrel;
};

KelboState& State() { return JavaRuntime::Get().State<KelboState>(); }

// Creates the object on the first call and returns that same one afterwards. `make` runs under the
// lock, so two threads cannot both create it, and for the same reason it must not lock this state
// itself.
template <class Make>
JavaObjectPtr Once(JavaObjectPtr& slot, Make make) {
    std::lock_guard lock(State().mutex);
    if (!slot) slot = make();
    return slot;
}

// The SDK's settings in device.json; nullopt when the file is missing or unreadable.
std::optional<eng::Json> DeviceSettings(const std::filesystem::path& dir) {
    auto text = AtomicFile::Read(dir / "device.json");
    if (!text) return std::nullopt;
    auto j = eng::TryParseJson(*text);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogWarning("Kelbo: device.json is not a JSON object; its SDK settings are ignored");
        return std::nullopt;
    }
    return j;
}

// A missing file, a missing key and a value of the wrong type all come back as an empty string,
// which callers take as "not set".
std::string SettingText(const std::filesystem::path& dir, const char* key) {
    auto j = DeviceSettings(dir);
    if (!j) return {};
    auto it = j->find(key);
    if (it == j->end()) return {};
    if (it->is_string()) return it->get<std::string>();
    Debug::LogWarning(std::string("Kelbo: device.json '") + key + "' must be a string");
    return {};
}

std::string NewToken() {
    std::random_device rd;
    std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
    uint64_t hi = gen(), lo = gen();
    // Only the top four of the low 16 bits are replaced: 0xABCD becomes 0x4BCD, so the third group
    // prints as "4bcd".
    hi = (hi & ~0xF000ull) | 0x4000ull;                         // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    // The text is 36 characters, 32 hex digits and 4 dashes, plus the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF),
                  unsigned(hi & 0xFFFF), unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

bool PlausibleToken(const std::string& t) {
    if (t.empty() || t.size() > 512) return false;
    // Unsigned, because bytes from 0x80 up would be negative in a signed char and be refused as if
    // they were control characters.
    for (unsigned char c : t)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

// The order of precedence is device.json, then the stored file, then a new token, which is stored
// so that the next start finds it. A token from device.json is returned as it is, without the
// PlausibleToken check, and is not written to kelbo_token.
std::string ResolveToken(const std::filesystem::path& dir) {
    if (auto fixed = SettingText(dir, "kelboToken"); !fixed.empty()) return fixed;
    const auto stored = dir / "kelbo_token";
    if (auto text = AtomicFile::Read(stored)) {
        std::string t = *text;
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        if (PlausibleToken(t)) {
            // Written world-readable by earlier builds.
            std::error_code ec;
            // An error here lands in `ec` and is ignored: the token is still good to use when its
            // permissions cannot be changed.
            std::filesystem::permissions(stored,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::replace, ec);
            return t;
        }
        AtomicFile::Quarantine(stored, "not a token");
    }
    std::string t = NewToken();
    AtomicFile::Write(stored, t + "\n", AtomicFile::Flush::Now, 0600);
    return t;
}

std::map<std::string, std::string> LoadParams(const std::filesystem::path& dir) {
    std::map<std::string, std::string> params;
    const auto path = dir / "abtest.json";
    auto text = AtomicFile::Read(path);
    if (!text) return params;
    auto j = eng::TryParseJson(*text);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogError("abtest.json must hold one JSON object of parameters; every A/B parameter keeps its default");
        return params;
    }
    for (auto& [name, value] : j.items()) {
        // A null counts as absent, so the game's fallback applies. {"a": 3, "b": true, "c": null}
        // gives a = "3", b = "true" and no c.
        if (value.is_null()) continue;
        params[name] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return params;
}

// Runs on the SDK worker. The file is written without the lock, so game threads can go on
// recording during slow disk work; the lock is taken only to settle the counters.
void AppendRecords(const std::filesystem::path& file, std::vector<UsageRecord> batch) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    for (auto& r : batch) {
        eng::OrderedJson line;
        line["path"] = r.path;
        line["params"] = r.params;
        out << line.dump() << '\n';
    }
    out.flush();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (out) {
        s.sent += batch.size();
        return;
    }
    // Kept for the next send rather than lost.
    Debug::LogError("Kelbo: could not write the usage records to " + file.string() + "; they wait for the next send");
    // Put in front, because records made since the batch was taken are newer and belong behind it.
    s.pending.insert(s.pending.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
}

// These classes carry no data, only their Java class name. Their separate C++ types serve as the
// receiver parameter of the handlers, as JUsageModule does for Record and Send.
class JModules final : public JObject {
public:
    JModules() : JObject(C::kModules) {}
};
class JUsageModule final : public JObject {
public:
    JUsageModule() : JObject(C::kUsage) {}
};
class JFendrel final : public JObject {
public:
    JFendrel() : JObject(C::kFendrel) {}
};
class JKelbo final : public JObject {
public:
    JKelbo() : JObject(C::kKelbo) {}
};
class JTokenProvider final : public JObject {
public:
    JTokenProvider() : JObject(C::kTokenProvider) {}
};

void Record(JUsageModule&, std::string path, std::shared_ptr<JHashMap> map) {
    // A null map is recorded as an empty object, so each written line has a "params" object. The
    // conversion is done before the lock is taken.
    UsageRecord r{std::move(path), map ? ToJson(JavaValue(map)) : eng::OrderedJson::object()};
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.records.push_back(r);
    if (s.records.size() > kHistory) s.records.pop_front();
    s.pending.push_back(std::move(r));
}

void Send(JUsageModule&) {
    auto& runtime = JavaRuntime::Get();
    auto& s = runtime.State<KelboState>();
    std::vector<UsageRecord> batch;
    {
        std::lock_guard lock(s.mutex);
        if (!s.initialised || s.pending.empty()) return;  // before consent nothing leaves the device
        // Swapping empties the pending list under the lock, so a second Send at the same moment
        // cannot take the same records.
        batch.swap(s.pending);
    }
    auto file = runtime.userDataDir() / "kelbo_usage.jsonl";
    runtime.sdkWorker().Post([file, batch = std::move(batch)]() mutable { AppendRecords(file, std::move(batch)); });
}

}  // namespace

KelboSnapshot KelboSdk::Snapshot() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    KelboSnapshot snap;
    snap.privacyAccepted = s.privacyAccepted;
    snap.initialised = s.initialised;
    snap.token = s.initialised ? s.token : std::string();
    snap.diversions = s.diversions;
    snap.records.assign(s.records.begin(), s.records.end());
    snap.pendingRecords = s.pending.size();
    snap.sentRecords = s.sent;
    return snap;
}

std::filesystem::path KelboSdk::UsageFile() { return JavaRuntime::Get().userDataDir() / "kelbo_usage.jsonl"; }

void KelboSdk::WaitForSends() { JavaRuntime::Get().sdkWorker().WaitIdle(); }

// A batch already handed to the worker is not recalled: it is still written and counted, or comes
// back to the pending list if the write fails.
void KelboSdk::DropRecords() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.records.clear();
    s.pending.clear();
}

void RegisterKelboClasses() {
    ClassBuilder(C::kCore)
        .Static("modules", [] { return Once(State().modules, [] { return std::make_shared<JModules>(); }); })
        .Static("getToken",
                [] {
                    auto& s = State();
                    std::lock_guard lock(s.mutex);
                    return s.initialised ? s.token : std::string();
                })
        .Register();
    ClassBuilder(C::kModules)
        .Static("usage", [] { return Once(State().usage, [] { return std::make_shared<JUsageModule>(); }); })
        .Static("pellum", [] { return Once(State().pellum, [] { return MakePellumModule(); }); })
        .Register();
    ClassBuilder(C::kUsage).Method("record", Record).Method("send", Send).Register();

    ClassBuilder(C::kKelbo)
        .Constructor([] { return std::make_shared<JKelbo>(); })
        .Static("setPrivacyPolicyState",
                [](bool accepted) {
                    auto& s = State();
                    std::lock_guard lock(s.mutex);
                    s.privacyAccepted = accepted;
                })
        .Static("getChannelCode",
                [] {
                    auto& runtime = JavaRuntime::Get();
                    auto& s = runtime.State<KelboState>();
                    std::lock_guard lock(s.mutex);
                    // Looked up once and then kept, so a later edit of device.json does not change
                    // the channel code of this state.
                    if (!s.channel) {
                        std::string code = SettingText(runtime.userDataDir(), "channelCode");
                        s.channel = code.empty() ? std::string("official") : code;
                    }
                    return *s.channel;
                })
        .Static("fendrel", [] { return Once(State().fendrel, [] { return std::make_shared<JFendrel>(); }); })
        .Register();
    ClassBuilder(C::kKelboExt)
        .Static("initAfterPrivacyPolicyAccepted",
                [] {
                    auto& runtime = JavaRuntime::Get();
                    auto& s = runtime.State<KelboState>();
                    std::lock_guard lock(s.mutex);
                    if (s.initialised) return;
                    if (!s.privacyAccepted) {
                        Debug::LogWarning(
                            "Kelbo: initAfterPrivacyPolicyAccepted() before the privacy policy was accepted; the SDK "
                            "stays off");
                        return;
                    }
                    // The lock is held throughout, so a getToken on another thread waits and then
                    // sees the finished token. Once initialised, further calls return early and
                    // the token stays the same.
                    s.token = ResolveToken(runtime.userDataDir());
                    s.initialised = true;
                })
        .Register();
    ClassBuilder(C::kFendrel)
        .Method("triggerDiversion",
                [](JFendrel&, std::string name) {
                    auto& s = State();
                    std::lock_guard lock(s.mutex);
                    s.diversions.push_back(std::move(name));
                })
        .Method("getParamStringValue",
                [](JFendrel&, std::string name, std::string fallback) {
                    auto& runtime = JavaRuntime::Get();
                    auto& s = runtime.State<KelboState>();
                    std::lock_guard lock(s.mutex);
                    if (!s.params) s.params = LoadParams(runtime.userDataDir());
                    auto it = s.params->find(name);
                    return it == s.params->end() ? fallback : it->second;
                })
        .Register();
    ClassBuilder(C::kTokenProvider).Constructor([] { return std::make_shared<JTokenProvider>(); }).Register();
}

}  // namespace eng::java
