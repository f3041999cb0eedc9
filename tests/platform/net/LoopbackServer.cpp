#include "platform/net/LoopbackServer.h"

#include <random>

#include "platform/image/TestImages.h"

namespace testing_support {

const std::string LoopbackServer::kUtf8Text =
    "gr\xC3\xB6\xC3\x9F"
    "e \xE2\x9C\x93 \xF0\x9F\x98\x80 end";

LoopbackServer::LoopbackServer() {
    auto text = [](const char* body, const char* type = "text/plain; charset=utf-8") {
        return [body, type](const httplib::Request&, httplib::Response& res) { res.set_content(body, type); };
    };
    Get("/hello", text("hello, loopback"));
    Get("/utf8", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kUtf8Text, "text/plain; charset=UTF-8");
    });
    Get("/latin1", text("caf\xE9 \x80", "text/plain; charset=\"ISO-8859-1\""));
    Get("/sjis", text("abc", "text/plain; charset=Shift_JIS"));
    Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    Get("/status/500", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("server broke", "text/plain");
    });
    Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    Get("/odd", [](const httplib::Request&, httplib::Response& res) {
        res.status = 299;
        res.set_content("odd but fine", "text/plain");
    });
    Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    Get("/to-file",
        [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    Get("/late", Held(Text(200, "too late", "text/plain")));
    Get("/random", [](const httplib::Request&, httplib::Response& res) {
        auto bytes = RandomBytes();
        res.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                        "application/octet-stream");
    });
    Get("/bad-gzip", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content("this is not gzip at all", "application/octet-stream");
    });
    Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1000, 'x'), "text/plain");
    });
    Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
        auto png = EncodePng(3, 2, 4, SampleRgba3x2());
        res.set_content(reinterpret_cast<const char*>(png.data()), png.size(), "image/png");
    });
    Get("/image.jpg", [](const httplib::Request&, httplib::Response& res) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), kJpegColour, kJpegColour + 3);
        auto jpg = EncodeJpeg(8, 8, 3, pixels);
        res.set_content(reinterpret_cast<const char*>(jpg.data()), jpg.size(), "image/jpeg");
    });

    Start();
}

std::vector<std::uint8_t> LoopbackServer::RandomBytes() {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(4096);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    bytes[0] = 0xFF;  // never valid in UTF-8, whatever the generator gives
    return bytes;
}

}  // namespace testing_support
