#pragma once
// Which store a run keeps the player's data in, and the flush when it quits.
namespace app {

/// The game in a window keeps its data in the data folder. Headless and offscreen (autoplay)
/// runs get a fresh store in memory, so that they never touch the player's own save, unless a
/// data folder was named (`--data-dir` or $TOLLKEEP_DATA_DIR).
void ChooseStore(bool playersGame);

/// An orderly quit (the window closed, a run at its end) writes what is not flushed yet, such as
/// the ad counter. The store's own close does not.
void FlushStoreOnQuit();

}  // namespace app
