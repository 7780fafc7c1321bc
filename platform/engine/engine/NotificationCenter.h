// Named notifications: post a name with an object; observers are a target
// and a member function.
//
//   kite::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(My::onFg), "event_come_to_foreground", nullptr);
//   kite::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
//
// Game thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace kite {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();
    // obj filters: a non-null obj observes only posts with that object.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* obj);
    void removeObserver(Ref* target, const std::string& name);
    void removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* obj = nullptr);
    // Names posted so far, oldest first (tests).
    const std::vector<std::string>& postedNames() const { return posted_; }
    void clearPosted() { posted_.clear(); }

private:
    struct Observer {
        Ref* target;
        SEL_CallFuncO selector;
        std::string name;
        Ref* obj;
        bool removed;
    };
    std::vector<Observer> observers_;
    std::vector<std::string> posted_;
    int posting_ = 0;
};

}  // namespace kite
