#pragma once
// The runners' exit codes; README.md and the usage text carry the same table.
namespace app {

enum ExitCode : int {
    kExitOk = 0,              // the run ended as asked: the match ended (won or lost) or --frames ran out
    kExitCannotStart = 1,     // the game could not start (data that does not load, no window)
    kExitBadCommandLine = 2,  // a bad command line
    kExitLevelLocked = 3,     // the level asked for is locked (and --unlock-all was not given)
    kExitNoResult = 4,        // the match did not end within the frame cap and no --frames was asked
    kExitBadReplay = 5,       // the replay file cannot be read or is not a well-formed replay
    kExitReplayContent = 6,   // the replay was recorded on other game content
};

}  // namespace app
