#pragma once
// Something other than a person or the scripted player that drives a run frame by frame (a
// replay): the window runner hands it the engine and calls it around every frame.
namespace app {

class RunDriver {
public:
    virtual ~RunDriver() = default;
    /// The input of the next frame.
    virtual void BeforeFrame() = 0;
    /// After the frame has run.
    virtual void AfterFrame() = 0;
    /// The run has nothing more to do.
    virtual bool Done() const = 0;
};

}  // namespace app
