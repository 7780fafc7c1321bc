// Linked into every test binary: unless a test points the game at its own
// local server, the game and resource server addresses are a closed port on
// loopback, so a stray request (a diagnostic post, say) fails at once and
// never leaves the machine.
#include <cstdlib>

namespace {
struct LoopbackServers {
    LoopbackServers() {
        setenv("MIVET_GAME_SERVER_URL", "http://127.0.0.1:9/", 0);
        setenv("MIVET_RESOURCE_SERVER_URL", "http://127.0.0.1:9/", 0);
    }
} g_loopbackServers;
}  // namespace
