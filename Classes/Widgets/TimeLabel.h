// A remaining time as two-digit groups "hh:mm:ss" drawn with a bitmap digit
// font (bath and room timers).
//
//   TimeLabel* t = TimeLabel::create(3725, TimeLabel::kFont22);   // "01:02" (display 1)
//   t->setTimeCount(59);
//   t->setDispType(TimeLabel::kHourMinSec);                       // "00:00:59"
//
// Five atlas labels: hours, colon, minutes, colon, seconds. Hours wrap at
// 100; a count of 0 or less shows "00" everywhere. Game thread only.
#pragma once
#include "engine/Node.h"

namespace kite {
class LabelAtlas;
}

class TimeLabel : public kite::Node {
public:
    enum FontType { kFont21 = 0, kFont22 = 1, kFont30 = 2, kFont42 = 3 };
    enum DispType { kHourMinSec = 0, kHourMin = 1 };

    static TimeLabel* create(int seconds, FontType font);
    void setTimeCount(int seconds);
    void setDispType(DispType type);
    DispType getDispType() const { return dispType_; }
    // 0 hours, 1 first colon, 2 minutes, 3 second colon, 4 seconds.
    kite::LabelAtlas* getGroup(int i) const { return (i >= 0 && i < 5) ? groups_[i] : nullptr; }

private:
    bool initWith(int seconds, FontType font);
    void calcContentSize();

    kite::LabelAtlas* groups_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    FontType font_ = kFont21;
    DispType dispType_ = kHourMin;
};
