// The connectivity probe: what a fetch of the probe page yields, what counts as connected, and how
// the main thread publishes changes. Loopback servers only.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/support/NetworkTestSupport.h"

using DorvanTools::NetworkManager;
using testing_support::HttpTestServer;
using toolkit_testing::kMarker;
using toolkit_testing::NetworkManagerFixture;
using toolkit_testing::PageWithMarkerEndingAt;

namespace {

// Widens byte by byte, which is right for ASCII text only; other encodings need their expected
// text written out as UTF-16.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A fetched page is expected as exactly 80 code units, with NULs filling what a short body leaves
// over.
std::u16string Padded(std::u16string text) {
    text.resize(80, u'\0');
    return text;
}

class NetworkProbe : public NetworkManagerFixture {
protected:
    void AddPages() {
        // In the first page the marker's last character is the 80th and is still read. In the
        // second it is the 81st, so the marker is cut short and must not match.
        server.Get("/marker80", HttpTestServer::Text(200, PageWithMarkerEndingAt(80)));
        server.Get("/marker81", HttpTestServer::Text(200, PageWithMarkerEndingAt(81)));
        server.Get("/short", HttpTestServer::Text(200, "hi"));
        server.Get("/empty", HttpTestServer::Text(204, ""));
        // The next three pages carry the same body with the marker in reach, so only the status
        // can decide: 298 is accepted, 299 and 404 are not.
        server.Get("/accepted", HttpTestServer::Text(298, PageWithMarkerEndingAt(80)));
        server.Get("/odd", HttpTestServer::Text(299, PageWithMarkerEndingAt(80)));
        server.Get("/missing", HttpTestServer::Text(404, PageWithMarkerEndingAt(80)));
        server.Get("/large",
                   HttpTestServer::Text(200, PageWithMarkerEndingAt(40) + std::string(100000, 'x')));
        // 40 characters beyond 16 bits are 80 UTF-16 code units: the marker after them is not read.
        std::string wide;
        // One character of four UTF-8 bytes, which takes a surrogate pair in UTF-16: 40 * 2 = 80
        // units fill the whole window.
        for (int i = 0; i < 40; ++i) wide += "\xF0\x9F\x98\x80";
        server.Get("/wide", HttpTestServer::Text(200, wide + kMarker));
        // The byte E9 is an accented e in ISO-8859-1 but not valid UTF-8 here, so the expected
        // text depends on the declared charset being used.
        server.Get("/latin1",
                   HttpTestServer::Text(200, "caf\xE9 " + kMarker, "text/html; charset=ISO-8859-1"));
        server.Get("/hanging", server.Held(HttpTestServer::Text(200, PageWithMarkerEndingAt(80))));
    }
};

}  // namespace

TEST_F(NetworkProbe, FetchGivesTheFirst80CharactersOnlyForAcceptedStatuses) {
    AddPages();
    settings.probeTimeoutMs = 1000;  // for the hanging page
    Begin();
    NetworkManager& manager = NetworkManager::Instance();  // not started: no probe thread yet

    std::u16string wideHtml;
    for (int i = 0; i < 40; ++i) wideHtml += u"\U0001F600";
    struct Case {
        std::string url;
        std::u16string html;
    };
    const Case cases[] = {
        {server.Url("/marker80"), Ascii(PageWithMarkerEndingAt(80).substr(0, 80))},
        {server.Url("/marker81"), Ascii(PageWithMarkerEndingAt(81).substr(0, 80))},
        {server.Url("/short"), Padded(u"hi")},
        {server.Url("/empty"), std::u16string(80, u'\0')},
        {server.Url("/accepted"), Ascii(PageWithMarkerEndingAt(80).substr(0, 80))},
        {server.Url("/odd"), u""},
        {server.Url("/missing"), u""},
        {server.Url("/large"), Ascii(PageWithMarkerEndingAt(40).substr(0, 80))},
        {server.Url("/wide"), wideHtml},
        {server.Url("/latin1"), Padded(u"caf\u00E9 " + Ascii(kMarker))},
        {server.Url("/hanging"), u""},  // no answer within the time-out
        {refusing.Url("/"), u""},
        {"http://127.0.0.1:0/", u""},
        {"not a url", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::u16string html = manager.GetHtmlFromUri(c.url);
        // The length separates two results that both lack text: an accepted empty page gives 80
        // NULs, a failed or refused fetch gives an empty string.
        EXPECT_EQ(html.size(), c.html.size());
        EXPECT_TRUE(html == c.html);
    }
    server.Release();
}

TEST_F(NetworkProbe, OnlyTheMarkerWithinTheFirst80CharactersOfAnAcceptedAnswerCountsAsConnected) {
    AddPages();
    settings.probeTimeoutMs = 1000;
    Begin();
    struct Case {
        std::string url;
        bool connected;
    };
    const Case cases[] = {
        {server.Url("/marker80"), true}, {server.Url("/marker81"), false}, {server.Url("/accepted"), true},
        {server.Url("/empty"), false},   {server.Url("/odd"), false},      {server.Url("/missing"), false},
        {server.Url("/large"), true},    {server.Url("/wide"), false},     {server.Url("/latin1"), true},
        {server.Url("/hanging"), false}, {refusing.Url("/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        settings.probeAddress = c.url;
        // The address has to be in place before the step below starts the probe thread. A new
        // world for each case brings a new manager, whose published state starts as true again.
        NetworkManager::SetSettings(settings);
        testing_support::TestWorld w;
        std::vector<bool> events;
        auto id = NetworkManager::OnNetworkStateChange.Add([&](bool up) { events.push_back(up); });
        NetworkManager::Init();
        w.Step();  // start hook: the probe thread starts
        bool result = false;
        // Waits for the probe thread's result before stepping, because the frame hook can publish
        // only a result that has already arrived.
        ASSERT_TRUE(probes.Next(result));
        EXPECT_EQ(result, c.connected);
        w.Step();  // the frame hook publishes
        EXPECT_EQ(NetworkManager::IsInternetConnected(), c.connected);
        // Published state starts as true: only a false result is a change.
        EXPECT_EQ(events, c.connected ? std::vector<bool>{} : std::vector<bool>{false});
        // The event list is static while the handler refers to this iteration's local vector, so
        // the handler must go before the vector does.
        NetworkManager::OnNetworkStateChange.Remove(id);
    }
    server.Release();
}

TEST_F(NetworkProbe, EachChangeOfTheProbeResultIsPublishedOnceOnTheMainThread) {
    server.Get("/scripted", server.Scripted());
    settings.probeAddress = server.Url("/scripted");
    settings.probeTimeoutMs = 30000;  // each probe waits for the reply the test hands out
    // Without a pause the next probe starts at once and then waits for its scripted reply, so each
    // Reply yields one result and the test sets the pace.
    settings.probePauseMs = 0;
    Begin();
    std::vector<bool> events;
    auto id = NetworkManager::OnNetworkStateChange.Add([&](bool up) { events.push_back(up); });
    NetworkManager::Init();
    world->Step(5);
    EXPECT_TRUE(NetworkManager::IsInternetConnected());  // before any result
    EXPECT_TRUE(events.empty());

    struct Step {
        int status;
        std::string body;
        bool published;
        std::vector<bool> events;  // all events so far
    };
    // An answer alone does not mean connected: the login page has status 200 but no marker. Of the
    // six results only the first, fourth and sixth differ from the published state, giving the
    // events false, true, false.
    const Step steps[] = {
        {200, "<html>a login page</html>", false, {false}},
        {200, "<html>still the login page</html>", false, {false}},  // no change, no event
        {503, "", false, {false}},
        {200, PageWithMarkerEndingAt(30), true, {false, true}},
        {200, PageWithMarkerEndingAt(80), true, {false, true}},
        {204, "", false, {false, true, false}},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(index++);
        server.Reply(s.status, s.body);
        // Starts as the opposite of the expected value, so the check below passes only if Next
        // really wrote a result.
        bool result = !s.published;
        ASSERT_TRUE(probes.Next(result));
        EXPECT_EQ(result, s.published);
        world->Step();
        EXPECT_EQ(NetworkManager::IsInternetConnected(), s.published);
        EXPECT_EQ(events, s.events);
        world->Step(3);  // nothing new without a new result
        EXPECT_EQ(events, s.events);
    }
    NetworkManager::OnNetworkStateChange.Remove(id);
}

TEST_F(NetworkProbe, WritingTheStateRaisesTheEventEvenWithoutAChange) {
    Begin();
    std::vector<std::pair<bool, bool>> seen;  // (argument, state read during the event)
    auto id = NetworkManager::OnNetworkStateChange.Add(
        [&](bool up) { seen.emplace_back(up, NetworkManager::IsInternetConnected()); });
    NetworkManager::IsInternetConnected(true);
    NetworkManager::IsInternetConnected(false);
    NetworkManager::IsInternetConnected(false);
    NetworkManager::OnNetworkStateChange.Remove(id);
    // The handlers run before the new value is stored: the first write of false still reads true
    // during its event. The second false changes nothing yet raises the event again, unlike the
    // ping property, which skips equal values.
    const std::vector<std::pair<bool, bool>> expected{{true, true}, {false, true}, {false, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(NetworkManager::IsInternetConnected());
}

TEST_F(NetworkProbe, ThreadStopsWhenTheEngineShutsDownDuringThePause) {
    Begin();
    NetworkManager::Init();
    // The thread starts in this step, so there is something to stop; the result awaited below
    // shows that it has finished a probe and gone on to its pause.
    world->Step();
    bool result = false;
    ASSERT_TRUE(probes.Next(result));
    EXPECT_TRUE(result);
    world.reset();  // pause of an hour: returns only because the stop cuts it short
    EXPECT_FALSE(NetworkManager::instance);
}

TEST_F(NetworkProbe, ThreadStopsWhenTheManagerIsDestroyed) {
    settings.probePauseMs = 0;  // probing without pause until stopped
    Begin();
    NetworkManager::Init();
    world->Step();
    bool result = false;
    ASSERT_TRUE(probes.Next(result));
    world->World().Destroy(NetworkManager::instance->Owner());
    world->Step();
    EXPECT_FALSE(NetworkManager::instance);
    // The thread was joined in the destroy hook: no result can arrive any more.
    const int hits = server.Hits("/probe");
    world->Step(3);
    EXPECT_EQ(server.Hits("/probe"), hits);
}

TEST_F(NetworkProbe, EngineShutsDownWhileAProbeWaitsForAHangingServer) {
    testing_support::Reports<int> arrived;
    // Reports the request's arrival before handing over to the held reply, which blocks. That lets
    // the test go on while the probe is still waiting for its answer.
    server.Get("/hanging", [&, held = server.Held(HttpTestServer::Text(200, PageWithMarkerEndingAt(80))),
                            sink = arrived.Sink()](const httplib::Request& req, httplib::Response& res) {
        sink(1);
        held(req, res);
    });
    settings.probeAddress = server.Url("/hanging");
    // Bounds the shutdown below as well, since the request is not cut short but runs to its
    // time-out.
    settings.probeTimeoutMs = 300;
    Begin();
    NetworkManager::Init();
    world->Step();
    int request = 0;
    ASSERT_TRUE(arrived.Next(request));  // the probe's request is in flight
    world.reset();                       // the request in flight ends at its time-out, then the thread stops
    // Starts as true so that the false below must come from the probe: a request that timed out
    // still reports its result, even while the engine shuts down.
    bool result = true;
    ASSERT_TRUE(probes.Next(result));
    EXPECT_FALSE(result);
}
