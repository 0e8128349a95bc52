/*
 * Drives GameServer's level report end to end against a local TLS server and judges it from three
 * sides: the request that arrived, the key_behavior_request record and the console lines. SetUp()
 * points GameServer's static address, CA file and time-out at that server, and TearDown() resets
 * them because they outlive a test. A report needs Consent() first, since the SDK gives no token
 * before it. Report() then sends, waits for the transfer and runs a frame, after which Outcome()
 * can read the newest record.
 */
#include <chrono>

#include "ServicesFixture.h"
#include "support/TlsServer.h"
#include "engine/GameObject.h"
#include "framework/ConfigComponent.h"
#include "framework/Framework.h"
#include "services/GameServer.h"

using RKGame::GameServer;

namespace {

// Characters outside the unreserved set, so the query must escape them.
constexpr const char* kToken = "tk+abc/XYZ==";
// '+' becomes %2B, '/' %2F and '=' %3D, while letters and digits stay. Spelt out by hand, so the
// test does not lean on the encoder it checks.
constexpr const char* kEscapedToken = "tk%2Babc%2FXYZ%3D%3D";

class LevelReport : public test::Services {
protected:
    void SetUp() override {
        Services::SetUp();
        // Written after Services::SetUp() has launched the Java side but before Consent(), the
        // step from which the token can be read.
        userDir.Write("device.json", std::string(R"({"kelboToken": ")") + kToken + "\"}");
        GameServer::SetServerAddress(server.address());
        GameServer::SetCaFile(server.caFile());
        // The time-out case waits this long for real, so it has to stay well under the 20 seconds
        // Report() allows.
        GameServer::SetTimeOut(0.5);
    }
    void TearDown() override {
        // An empty address hands the choice back to the global configuration.
        GameServer::SetServerAddress("");
        GameServer::SetCaFile({});
        GameServer::SetTimeOut(RKGame::ServerDef::TimeOut);
        Services::TearDown();
    }

    /// Reports one floor and runs frames until the answer is handled on the main thread.
    void Report() {
        auto& gs = *GameServer::Instance();
        gs.SendKeyAction();
        // A failed ASSERT leaves only Report(), not the test that called it, so the caller's own
        // checks still run afterwards.
        ASSERT_TRUE(gs.WaitForTransfers(std::chrono::seconds(20)));
        // The wait covers the transfer alone. The answer is handled in a frame, so without this
        // one Outcome() could still read the state before it.
        RunFrames(1);
        EXPECT_EQ(gs.requestsInFlight(), 0u);
    }
    /// The "if" of the last key_behavior_request record.
    std::string Outcome() {
        auto records = Records();
        // Searched from the end, because a report also records network_available and the records
        // of earlier reports stay in the list. "none" (no such record) and "?" (a record without
        // "if") match neither "0" nor "1", so both fail a comparison.
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->params.value("event", "") == "key_behavior_request") return it->params.value("if", "?");
        return "none";
    }
    void ExpectNoTokenInLogs() {
        // Both spellings are searched: a URL carries the escaped token, an answer's body may carry
        // the raw one. The check reaches back to the last logs->Clear(), or to the start of the
        // test.
        for (auto& e : logs->entries()) {
            EXPECT_EQ(e.message.find(kToken), std::string::npos) << e.message;
            EXPECT_EQ(e.message.find(kEscapedToken), std::string::npos) << e.message;
        }
    }

    test::TlsServer server;
};

TEST_F(LevelReport, AnswersOfTheServer) {
    using Answer = test::TlsServer::Answer;
    struct Case {
        const char* what;
        Answer answer;
        const char* outcome;
        const char* console;  // a line the case must leave
    };
    // Success takes a good status, a JSON object, the integer result_code 2000 and a 'result'. The
    // HTTP 500 row has a good body and still fails, and the text "2000" does not pass for the
    // number. The success row echoes the token, so the log check also covers what is printed about
    // an answer.
    const Case cases[] = {
        {"success",
         {200, std::string(R"({"result_code":2000,"result":{"echo":")") + kToken + "\"}}"},
         "1",
         "GameServer.OnKeyActionResponse() success: True"},
        {"missing result", {200, R"({"result_code":2000})"}, "0", "[http][POST] No 'result' info"},
        {"wrong code", {200, R"({"result_code":2001,"result":1})"}, "0", "[http][POST] Error! result_code: 2001"},
        {"code not an integer", {200, R"({"result_code":"2000","result":1})"}, "0", "'result_code' is not an integer"},
        {"empty body", {200, ""}, "0", "[http][POST] No Response Data"},
        {"not JSON", {200, "<html>busy</html>"}, "0", "is not a JSON object"},
        {"HTTP 500", {500, R"({"result_code":2000,"result":{}})"}, "0", "Code: 500"},
        {"time-out", {200, "", true}, "0", "[Http] Request Error, url: "},
        {"redirect, not followed", {302, "", false, "/elsewhere"}, "0", "Code: 302"},
    };
    Consent();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, Contains() could be satisfied by a line an earlier case left.
        logs->Clear();
        server.SetAnswer(c.answer);
        // The server keeps its requests across cases, so the case is judged by the increase.
        size_t before = server.Requests().size();
        Report();
        EXPECT_EQ(Outcome(), c.outcome);
        EXPECT_TRUE(logs->Contains(c.console));
        if (std::string(c.outcome) == "0") {
            EXPECT_TRUE(logs->Contains("GameServer.OnKeyActionResponse() success: False"));
        }
        // Exactly one more: following the redirect would add a second request for /elsewhere. It
        // is an ASSERT because back() below needs a request to look at.
        ASSERT_EQ(server.Requests().size(), before + 1);
        // rfind() with position 0 can match only at the start, which makes this a prefix test of
        // the request line. The report is a GET, although its console lines say [http][POST].
        EXPECT_EQ(server.Requests().back().rfind(
                      std::string("GET /pandrel_v3/quarro_general/vorlen_brisk/set_ringtone_event?_token=") +
                          kEscapedToken + "&event_type=game_level HTTP/1.1\r\n",
                      0),
                  0u);
        ExpectNoTokenInLogs();
    }
    // The address is logged with the token's value left out.
    EXPECT_TRUE(logs->Contains(
        server.address() + "/pandrel_v3/quarro_general/vorlen_brisk/set_ringtone_event?_token=&event_type=game_level"));
    // Each report also says whether the device was online.
    EXPECT_EQ(Records().front().params, (eng::OrderedJson{{"if", "1"}, {"event", "network_available"}}));
}

// Both refusals come before a transfer starts, yet a key_behavior_request record with "0" is still
// written, so Outcome() is not "none".
TEST_F(LevelReport, NoRequestWithoutTokenOrAddress) {
    Report();  // before consent the SDK has no token
    EXPECT_TRUE(logs->Contains("[http] CoRequestData() Invalid token or udid, token: "));
    EXPECT_EQ(Outcome(), "0");

    Consent();
    GameServer::SetServerAddress("http://127.0.0.1:1");  // refused: https only
    Report();
    EXPECT_EQ(Outcome(), "0");
    EXPECT_TRUE(logs->Contains("must be an https address"));
    // Counts from the start of the test, so it covers the report without a token as well.
    EXPECT_TRUE(server.Requests().empty());
    ExpectNoTokenInLogs();
}

TEST_F(LevelReport, TheServerAddressComesFromTheGlobalConfiguration) {
    GameServer::SetServerAddress("");
    Consent();
    auto* config = eng::GameObject::Create("Config")->AddComponent<gf::ConfigComponent>();
    ASSERT_EQ(gf::Framework::GetComponent<gf::ConfigComponent>(), config);

    // Unset: no report and no error, floor after floor.
    Report();
    Report();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(logs->Count(eng::LogType::Error), 0);

    // Not https: refused, said once.
    ASSERT_TRUE(config->AddConfig(GameServer::ServerAddressConfig, "http://127.0.0.1:1"));
    Report();
    Report();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(logs->Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs->Contains("must be an https address"));

    config->RemoveConfig(GameServer::ServerAddressConfig);
    // An address that ends in a slash must still give a report that succeeds.
    ASSERT_TRUE(config->AddConfig(GameServer::ServerAddressConfig, server.address() + "/"));
    server.SetAnswer({200, R"({"result_code":2000,"result":{}})"});
    Report();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Outcome(), "1");
    ExpectNoTokenInLogs();
}

// The address still leads to `server`, but the CA file belongs to another one. The TLS handshake
// fails before HTTP begins, which is why `server` has no request to show.
TEST_F(LevelReport, CertificateOfAnotherServerIsNotTrusted) {
    test::TlsServer stranger;
    GameServer::SetCaFile(stranger.caFile());
    Consent();
    Report();
    EXPECT_EQ(Outcome(), "0");
    EXPECT_TRUE(logs->Contains("[Http] Request Error"));
    EXPECT_TRUE(server.Requests().empty());
    ExpectNoTokenInLogs();
}

// Names and values alternate in the list, and a last name without a value is dropped: {"a", "1",
// "b"} gives "a=1". A space becomes %20 rather than '+', '~' stays, and ü is escaped as its two
// UTF-8 bytes, C3 and BC.
TEST_F(LevelReport, RequestShapesAndQueryText) {
    EXPECT_EQ(GameServer::ParseUrlGetParam({}), "");
    EXPECT_EQ(GameServer::ParseUrlGetParam({"event_type"}), "");
    EXPECT_EQ(GameServer::ParseUrlGetParam({"a", "1", "b"}), "a=1");
    EXPECT_EQ(GameServer::ParseUrlGetParam({"q", "a b~ü"}), "q=a%20b~%C3%BC");

    auto& gs = *GameServer::Instance();
    std::vector<bool> results;
    auto note = [&](bool ok, const eng::Json&) { results.push_back(ok); };
    // A GET with a body and a POST without one are both refused. The callback then runs inside the
    // call, so `results` can be compared without a wait or a frame.
    gs.CoWebRequest(server.address() + "/x", "GET", eng::Json{{"a", 1}}, note);
    gs.CoWebRequest(server.address() + "/x", "POST", std::nullopt, note);
    EXPECT_EQ(results, (std::vector<bool>{false, false})) << "refused before any transfer";
    EXPECT_EQ(logs->Count(eng::LogType::Error), 2);

    server.SetAnswer({200, R"({"result_code":2000,"result":[1]})"});
    eng::Json answer;
    // The callback writes to locals by reference, so it has to run before they go out of scope;
    // the wait and the frame below see to that.
    gs.CoWebRequest(server.address() + "/post", "POST", eng::Json{{"name", "Zoë"}},
                    [&](bool ok, const eng::Json& data) {
                        results.push_back(ok);
                        answer = data;
                    });
    ASSERT_TRUE(gs.WaitForTransfers(std::chrono::seconds(20)));
    RunFrames(1);
    EXPECT_EQ(results.back(), true);
    // The callback is given the value of 'result', here [1], not the whole answer with its
    // result_code.
    EXPECT_EQ(answer, eng::Json::array({1}));
    auto request = server.Requests().back();
    EXPECT_EQ(request.rfind("POST /post HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(request.find("\r\n\r\n{\"name\":\"Zoë\"}"), std::string::npos);
}

}  // namespace
