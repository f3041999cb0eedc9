// The command line: each bad line is refused with a message naming the option and the problem;
// good lines fill the options.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Puts the program name in front, as a real argument list has it, so the cases list only what a
// player would type. The list is a copy, so the caller's stays unchanged.
bool Parse(std::vector<const char*> args, app::CommandLine& c, std::string& error) {
    args.insert(args.begin(), "tollkeep");
    return app::ParseCommandLine(static_cast<int>(args.size()), args.data(), c, error);
}

// A line to refuse and a piece of the message it must give. The piece is searched for, so it may
// leave out the start or the end.
struct BadLine {
    std::vector<const char*> args;
    const char* message;
};

}  // namespace

// Each rule is tried near its edge. 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, so the
// range must be checked before narrowing. For 3840x3840 each side is allowed, but its 14745600
// pixels exceed the 8294400 of 3840x2160.
TEST(CommandLine, BadLinesAreRefusedWithTheOptionAndTheProblem) {
    const std::vector<BadLine> cases = {
        {{"--frames", "4294967297"}, "--frames: '4294967297' is out of range (0 to 2147483647)"},
        {{"--frames", "-3"}, "--frames: '-3' is out of range (0 to 2147483647)"},
        {{"--frames", "12x"}, "--frames: expected a whole number, got '12x'"},
        {{"--frames", ""}, "--frames: expected a whole number, got ''"},
        {{"--frames"}, "--frames: needs a value"},
        {{"--seed", "99999999999999999999999"},
         "--seed: '99999999999999999999999' is out of range (0 to 18446744073709551615)"},
        {{"--seed", "+4"}, "--seed: expected a whole number, got '+4'"},
        {{"--level", "0"}, "--level: '0' is out of range (1 to 999)"},
        {{"--size", "16384x16384"}, "--size: expected WxH with sides of 64 to 3840"},
        {{"--size", "3840x3840"}, "at most 3840x2160 pixels in all, got '3840x3840'"},
        {{"--size", "800"}, "--size: expected WxH"},
        {{"--offscreen", "--frames", "0", "--screenshot", "x.png"},
         "--screenshot: --frames 0 draws no frame"},
        {{"--offscreen", "--frames", "0", "--screenshots", "shots"},
         "--screenshots: --frames 0 draws no frame"},
        {{"--offscreen", "--screenshot", "x.png"}, "--screenshot: needs --frames N"},
        {{"--frames", "5", "--screenshot", "/nonexistent/shots/x.png"},
         "--screenshot: the folder '/nonexistent/shots' does not exist"},
        {{"--frames", "5", "--screenshot", "/"}, "--screenshot: '/' is a folder"},
        {{"--headless", "--offscreen"}, "--headless draws nothing"},
        {{"--menu", "--level", "2"}, "--level: does not go with --menu"},
        {{"--headless", "--menu"}, "--menu: a headless run needs --frames N"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"check", "a", "b"}, "check: takes one folder at most"},
    };
    for (const BadLine& c : cases) {
        // Joins the arguments for the trace, so a failure shows which line of the table it came
        // from.
        std::string joined;
        for (const char* a : c.args) joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        app::CommandLine line;
        std::string error;
        EXPECT_FALSE(Parse(c.args, line, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Uses the largest seed and frame count that the range messages above allow, which shows that
// those limits are inclusive and that the values arrive without being cut.
TEST(CommandLine, GoodLinesFillBothRunnersOptions) {
    app::CommandLine c;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--seed", "18446744073709551615", "--frames", "2147483647", "--level",
                       "3", "--unlock-all"},
                      c, error))
        << error;
    EXPECT_EQ(c.mode, app::CommandLine::Mode::Headless);
    EXPECT_EQ(c.headless.seed, 18446744073709551615ull);
    EXPECT_EQ(c.headless.frames, 2147483647);
    EXPECT_EQ(c.headless.path.level, 3);
    EXPECT_TRUE(c.headless.path.unlockAll);
    EXPECT_FALSE(c.headless.stayInMenu);

    // The size is exactly the largest pixel total allowed. --level-selection sets two options: it
    // opens the selection and keeps the run in the menu.
    app::CommandLine w;
    ASSERT_TRUE(
        Parse({"--offscreen", "--level-selection", "--frames", "90", "--size", "3840x2160"}, w, error))
        << error;
    EXPECT_EQ(w.mode, app::CommandLine::Mode::Window);
    EXPECT_TRUE(w.window.stayInMenu);
    EXPECT_TRUE(w.window.path.openSelection);
    EXPECT_EQ(w.window.width, 3840);
    EXPECT_EQ(w.window.height, 2160);
    EXPECT_EQ(w.window.frames, 90);

    // An empty line is valid. Its defaults, -1 frames and level 0, lie outside what --frames and
    // --level accept, so they cannot be confused with a typed value.
    app::CommandLine plain;
    ASSERT_TRUE(Parse({}, plain, error));
    EXPECT_EQ(plain.window.frames, -1) << "a window runs until it is closed";
    EXPECT_EQ(plain.window.path.level, 0) << "the player picks the level";
}

// Ties the usage text to the meaning of each exit code, so rewording or renumbering one there
// fails here. Other text around these lines is free to change.
TEST(CommandLine, TheUsageTextCarriesTheExitCodes) {
    std::ostringstream out;
    app::PrintUsage(out);
    for (const char* line :
         {"0  the run ended as asked", "1  the game could not start", "2  a bad command line",
          "3  the level asked for is locked", "4  the match did not end"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line;
}
