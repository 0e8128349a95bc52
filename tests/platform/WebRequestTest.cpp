// Web requests against a loopback HTTPS server serving real pictures and videos: what a finished
// request holds for each kind of answer, and how it finishes (on the main thread, inside a frame,
// with progress while the body arrives).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "MediaFiles.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Texture2D.h"
#include "support/Headless.h"
#include "support/TlsServer.h"

namespace {

using eng::WebRequest;
using Result = WebRequest::Result;
using Answer = test::TlsServer::Answer;

// Builds one loopback server per test and lets the tests drive requests to their end by running
// frames. The server is a member, so it is already up when SetUp needs its CA file. Each test sets
// the server's answers, creates and sends requests, then calls Finish or Wait, because a request
// is handed over as done by a frame and a test that merely slept would never see it finish.
class WebRequestTest : public test::Headless {
protected:
    // The base set-up comes first. The trust anchors are then pointed at this server's CA file, so
    // its certificate is accepted while that of a second server is not.
    void SetUp() override {
        Headless::SetUp();
        WebRequest::SetTrustAnchors(server.caFile());
    }

    /// Runs frames until the request is done, waiting a little between them (bounded).
    bool Finish(const std::shared_ptr<WebRequest>& r) {
        return Wait([&] { return r->isDone(); });
    }
    // Checks the condition before each frame, so one that already holds runs no frame at all. The
    // sleep gives the network real time to move while the game clock advances by a fixed 1/60 s.
    // The bound is 3000 turns of at least 5 ms, so about 15 seconds or more. The condition is
    // evaluated once again for the return value, so it must be repeatable.
    bool Wait(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            player->Frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    test::TlsServer server;
};

// Runs one table of answers through the same steps: set the answer, create, configure, send,
// perhaps abort, finish, compare. Every row is also held to full progress and to a log free of the
// address's token.
TEST_F(WebRequestTest, EachAnswerFinishesWithItsResultErrorTextDataAndTexture) {
    const auto& media = test::MediaFiles::Get();
    const std::string png = test::MediaFiles::Read(media.png), jpeg = test::MediaFiles::Read(media.jpeg),
                      gif = test::MediaFiles::Read(media.gif), wide = test::MediaFiles::Read(media.widePng),
                      mp4 = test::MediaFiles::Read(media.ramp);
    // An unreadable media file would otherwise show up as a confusing mismatch further down, such
    // as an empty body that fails to decode.
    ASSERT_FALSE(png.empty() || jpeg.empty() || gif.empty() || wide.empty() || mp4.empty());
    test::TlsServer stranger;  // a certificate nobody here trusts
    // Five times the 1000-byte cap that the two over-cap rows set.
    const std::string big(5000, 'x');
    const std::string home = server.address();

    // One row of the table. The members with defaults come last, so a row may stop after the
    // expected data.
    struct Case {
        const char* name;
        std::string url;
        bool texture;
        Answer answer;
        Result result;
        std::string error;
        std::string data;  ///< the body expected, when the request keeps one
        int width = 0;     ///< of the texture expected; 0 for none
        // Applied between creating and sending the request, the point where limits and timeouts
        // have to be in place. Empty for rows that keep the defaults.
        std::function<void(WebRequest&)> configure = {};
        bool abortAfterSend = false;
    };
    // What a failed request keeps depends on the failure: a ProtocolError keeps the server's body
    // ("no"), a DataProcessingError keeps the bytes that would not decode, and the ConnectionError
    // rows expect no data. A redirect that is not followed counts as a Success with an empty body
    // and no texture.
    const Case cases[] = {
        {"png", home + "/pic.png", true, {200, png, false, {}}, Result::Success, "", png, 8},
        {"jpeg", home + "/pic.jpg", true, {200, jpeg}, Result::Success, "", jpeg, 8},
        {"gif is not decoded", home + "/pic.gif", true, {200, gif}, Result::Success, "", gif, 8},
        {"mp4 bytes", home + "/ad.mp4", false, {200, mp4}, Result::Success, "", mp4},
        {"not found", home + "/gone.png", true, {404, "no"}, Result::ProtocolError, "HTTP/1.1 404 Not Found", "no"},
        {"server error",
         home + "/x.mp4",
         false,
         {500, ""},
         Result::ProtocolError,
         "HTTP/1.1 500 Internal Server Error",
         ""},
        {"no picture",
         home + "/page.png",
         true,
         {200, "<html>"},
         Result::DataProcessingError,
         "Data Processing Error, see Download Handler error",
         "<html>"},
        {"picture too wide",
         home + "/wide.png",
         true,
         {200, wide},
         Result::DataProcessingError,
         "Data Processing Error, see Download Handler error",
         wide},
        {"body over the cap, said up front",
         home + "/big.mp4?token=SECRET",
         false,
         {200, big},
         Result::ConnectionError,
         "Unable to write data",
         "",
         0,
         [](WebRequest& r) { r.set_maxBytes(1000); }},
        {"body over the cap, found on the way", home + "/big.mp4?token=SECRET", false,
         [&] {
             // The same oversized body with noLength set, so this row reaches the cap while
             // receiving and not from an announced length. A lambda called on the spot sets that
             // one field by name inside the table.
             Answer a{200, big};
             a.noLength = true;
             return a;
         }(),
         Result::ConnectionError, "Unable to write data", "", 0, [](WebRequest& r) { r.set_maxBytes(1000); }},
        {"redirect within https",
         home + "/old.png",
         true,
         {302, "", false, home + "/target.png"},
         Result::Success,
         "",
         png,
         8},
        {"redirect to http",
         home + "/old.png",
         true,
         {302, "", false, "http://127.0.0.1:1/pic.png"},
         Result::ConnectionError,
         "Insecure connection not allowed",
         ""},
        {"redirects not followed",
         home + "/old.png",
         true,
         {302, "", false, home + "/target.png"},
         Result::Success,
         "",
         "",
         0,
         [](WebRequest& r) { r.set_redirectLimit(0); }},
        {"plain http",
         "http://127.0.0.1:1/pic.png",
         true,
         {},
         Result::ConnectionError,
         "Insecure connection not allowed",
         ""},
        {"no address", "pic.png", true, {}, Result::ConnectionError, "Malformed URL", ""},
        {"untrusted certificate",
         stranger.address() + "/pic.png",
         true,
         {},
         Result::ConnectionError,
         "Unable to complete SSL connection",
         ""},
        {"nobody listening",
         "https://127.0.0.1:1/pic.png",
         true,
         {},
         Result::ConnectionError,
         "Cannot connect to destination host",
         ""},
        {"no answer in time",
         home + "/slow.png",
         true,
         {200, "", true},
         Result::ConnectionError,
         "Request timeout",
         "",
         0,
         [](WebRequest& r) { r.set_timeout(1); }},
        {"aborted",
         home + "/slow.png",
         true,
         {200, "", true},
         Result::ConnectionError,
         "Request aborted",
         "",
         0,
         {},
         true},
    };
    // The target has its own route because SetAnswer gives the row's answer to the first address.
    // If the target answered with that same 302, the redirect would never reach a picture.
    server.SetRoute("/target.png", {200, png});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so the log checks below cannot pass or fail on a line from an
        // earlier row.
        logs->Clear();
        server.SetAnswer(c.answer);
        auto r = c.texture ? WebRequest::GetTexture(c.url) : WebRequest::Get(c.url);
        // An empty std::function tests false, and calling it would throw.
        if (c.configure) c.configure(*r);
        r->SendWebRequest();
        // Aborts before a single frame has run, yet the request still has to reach done through
        // the normal path.
        if (c.abortAfterSend) r->Abort();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->error(), c.error);
        EXPECT_EQ(std::string(r->data().begin(), r->data().end()), c.data);
        EXPECT_EQ(r->texture() ? r->texture()->width() : 0, c.width);
        // Progress ends at 1 for failures and aborts too, so a progress bar never stays stuck part
        // of the way.
        EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
        // The error text here is generic; the actual cause is in downloadHandlerError and in the
        // log.
        if (c.result == Result::DataProcessingError) {
            EXPECT_FALSE(r->downloadHandlerError().empty());
            EXPECT_TRUE(logs->Contains("is no usable picture")) << r->downloadHandlerError();
        }
        if (c.error == "Unable to write data") {
            EXPECT_TRUE(logs->Contains("larger than 1000 bytes"));
        }
        // The over-cap rows carry a token in their query string, and they also log a message. No
        // entry may repeat that token.
        for (auto& e : logs->entries()) EXPECT_EQ(e.message.find("SECRET"), std::string::npos) << e.message;
    }
}

// Three requests are in flight together, each with its own route, so the answers cannot be mixed
// up.
TEST_F(WebRequestTest, PicturesDecodeToTheirPixelsAndGifsStayThePlaceholder) {
    const auto& media = test::MediaFiles::Get();
    server.SetRoute("/pic.png", {200, test::MediaFiles::Read(media.png)});
    server.SetRoute("/pic.jpg", {200, test::MediaFiles::Read(media.jpeg)});
    server.SetRoute("/pic.gif", {200, test::MediaFiles::Read(media.gif)});
    // The second argument makes the texture report itself as not readable. The jpeg request leaves
    // it out and stays readable.
    auto png = WebRequest::GetTexture(server.address() + "/pic.png", true);
    auto jpeg = WebRequest::GetTexture(server.address() + "/pic.jpg");
    auto gif = WebRequest::GetTexture(server.address() + "/pic.gif");
    for (auto& r : {png, jpeg, gif}) r->SendWebRequest();
    ASSERT_TRUE(Wait([&] { return png->isDone() && jpeg->isDone() && gif->isDone(); }));

    ASSERT_TRUE(png->texture() && jpeg->texture() && gif->texture());
    EXPECT_EQ(png->texture()->height(), 6);
    // PNG is lossless, so the colour must match exactly. The JPEG below is lossy and gets ranges
    // instead.
    const eng::Color32 blue = png->texture()->GetPixel32(3, 2);
    EXPECT_EQ(int(blue.r), 51);
    EXPECT_EQ(int(blue.g), 102);
    EXPECT_EQ(int(blue.b), 204);
    EXPECT_FALSE(png->texture()->isReadable());
    EXPECT_TRUE(jpeg->texture()->isReadable());
    const eng::Color32 red = jpeg->texture()->GetPixel32(4, 3);
    EXPECT_GT(int(red.r), 230);
    EXPECT_LT(int(red.g), 30);
    // Not decoded: the 8x8 placeholder, whatever the picture's size, and the bytes to recognise it by.
    EXPECT_EQ(gif->texture()->height(), 8);
    EXPECT_EQ(std::string(gif->data().begin(), gif->data().begin() + 3), "GIF");
}

// Holds a 4000-byte body after its first 1000 bytes, checks the state in between, then lets the
// rest go and checks where and when completion arrives.
TEST_F(WebRequestTest, ABodyArrivingSlowlyShowsProgressAndFinishesOnTheMainThreadInsideAFrame) {
    const std::string body(4000, 'v');
    Answer held{200, body};
    held.holdAfter = 1000;
    server.SetAnswer(held);
    auto r = WebRequest::Get(server.address() + "/ad.mp4");
    const auto mainThread = std::this_thread::get_id();
    // Stays -1 if the callback never runs, which then fails the later comparison with the frame
    // count.
    int64_t completedInFrame = -1;
    bool onMain = false;
    // Attaching after the send misses nothing, since completion is delivered by a frame and none
    // has run yet.
    r->SendWebRequest()->OnCompleted([&](eng::AsyncOperation&) {
        completedInFrame = player->time().frameCount;
        onMain = std::this_thread::get_id() == mainThread;
    });
    EXPECT_EQ(r->SendWebRequest(), r->SendWebRequest());  // sent once

    // Waits for exactly the held part, then runs one more frame to show that a frame alone does
    // not finish a partial body. Progress is 1000 / 4000 = 0.25.
    ASSERT_TRUE(Wait([&] { return r->downloadedBytes() == 1000; }));
    player->Frame(1.0f / 60);
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(r->result(), Result::InProgress);
    EXPECT_FLOAT_EQ(r->downloadProgress(), 0.25f);
    EXPECT_TRUE(r->data().empty());  // nothing until done

    server.Release();
    // Finished on a worker, handed over only by a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(r->isDone());
    // Taken after the sleep, so a completion frame above it proves the callback came from a later
    // frame and not from the wait.
    const int64_t before = player->time().frameCount;
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(onMain);
    EXPECT_GT(completedInFrame, before);
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(r->data().size(), body.size());
}

}  // namespace
