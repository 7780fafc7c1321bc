// A scene's per-frame state: a member function of the scene that returns the
// next state. The scene calls updateScene once a frame and stores the result;
// an empty state leaves it idle until a callback stores a new one.
//
//   StateScene<SceneFoo> state_{&SceneFoo::stWait};
//   void update(float) override { state_ = state_.updateScene(this); }
//   StateScene<SceneFoo> stWait() { return done_ ? StateScene<SceneFoo>(&SceneFoo::stNext) : state_; }
#pragma once

template <class T>
class StateScene {
public:
    typedef StateScene<T> (T::*Process)();

    StateScene() = default;
    StateScene(Process fn) : fn_(fn) {}

    StateScene updateScene(T* scene) const {
        if (!fn_) return StateScene();
        return (scene->*fn_)();
    }
    bool compareProcess(Process fn) const { return fn_ != nullptr && fn_ == fn; }
    bool empty() const { return fn_ == nullptr; }

private:
    Process fn_ = nullptr;
};
