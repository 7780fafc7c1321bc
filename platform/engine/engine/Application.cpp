/*
 * Tracks the most recently constructed application in g_app, which only that object's destructor
 * clears, and turns the launch result into 0 or 1.
 */
#include "engine/Application.h"

#include <cstdio>

namespace kite {

namespace {
Application* g_app = nullptr;
}

Application::Application() {
    if (g_app) std::fprintf(stderr, "kite: a second application object\n");
    g_app = this;
}

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::sharedApplication() { return g_app; }

int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }

}  // namespace kite
