// The one worker thread of the framework.
#pragma once

namespace zephraBase {
namespace Threading {

class Artillery {
public:
    // Starts the worker once per process; later calls do nothing.
    static bool init();
    static bool isRunning();
    // How many workers this process started (never more than one).
    static unsigned startCount();
};

}  // namespace Threading
}  // namespace zephraBase
