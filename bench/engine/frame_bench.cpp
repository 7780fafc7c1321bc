// One engine frame (actions, schedules, visit into the draw list, pool
// drain) of a scene of 2,000 nodes: sprites, TrueType labels and menus of
// sprite items, 500 of them running actions. Reports the frame time, the
// allocations a frame makes and how much the scene raised the peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/kite.h"

namespace {

std::atomic<long> g_allocs{0};
std::atomic<long> g_liveBytes{0};
long g_startRssKb = 0;  // before the first scene was built

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

kite::Texture2D* makeTexture() {
    std::vector<uint8_t> px(64 * 64 * 4, 255);
    auto* img = new kite::Image();
    img->initWithRawData(px.data(), 64, 64);
    kite::Texture2D* t = kite::TextureCache::getInstance()->addUIImage(img, "bench_card.png");
    img->release();
    return t;
}

struct Counts {
    int nodes = 0, actions = 0;
};

// 1,180 sprites, 300 labels and 40 menus of 4 items with 2 pictures each
// (13 nodes a menu): 2,000 nodes under the scene.
kite::Scene* buildScene(Counts* n) {
    using namespace kite;
    Director* d = Director::getInstance();
    d->reset();
    d->setOpenGLView(GLView::sharedOpenGLView());
    GLView::sharedOpenGLView()->setFrameSize(640, 960);
    GLView::sharedOpenGLView()->setDesignResolutionSize(320, 480, kResolutionShowAll);
    d->setContentScaleFactor(2);
    d->setAnimationInterval(1.0 / 60);
    Texture2D* tex = makeTexture();
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    auto act = [&](Node* node, int i) {
        if (n->actions >= 500) return;
        ++n->actions;
        if (i % 2) node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        else node->runAction(RepeatForever::create(static_cast<ActionInterval*>(
                 Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0}), nullptr))));
    };
    for (int i = 0; i < 1180; ++i) {
        Sprite* s = Sprite::createWithTexture(tex, Rect(0, 0, 16, 16));
        s->setPosition(Vec2(static_cast<float>(i % 20) * 16, static_cast<float>(i / 20) * 8));
        layer->addChild(s, i % 3);
        ++n->nodes;
        if (i % 3 == 0) act(s, i);
    }
    for (int i = 0; i < 300; ++i) {
        LabelTTF* l = LabelTTF::create("Lv 12 / \xe5\x8d\xa1\xe7\x89\x87", "Arial", 10.5f);
        l->setPosition(Vec2(static_cast<float>(i % 10) * 32, static_cast<float>(i / 10) * 16));
        layer->addChild(l, 5);
        ++n->nodes;
        if (i % 2 == 0) act(l, i);
    }
    for (int m = 0; m < 40; ++m) {
        std::vector<MenuItem*> items;
        for (int k = 0; k < 4; ++k) {
            Sprite* normal = Sprite::createWithTexture(tex, Rect(0, 0, 32, 16));
            Sprite* pressed = Sprite::createWithTexture(tex, Rect(0, 0, 32, 16));
            pressed->setColor(Color3B(166, 166, 166));
            MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
            item->setPosition(Vec2(static_cast<float>(k) * 34, 0));
            items.push_back(item);
            n->nodes += 3;
        }
        Menu* menu = Menu::createWithArray(items);
        menu->setPosition(Vec2(20, static_cast<float>(m) * 12));
        layer->addChild(menu, 10);
        ++n->nodes;
        act(menu, m);
    }
    d->runWithScene(scene);
    d->mainLoop();
    return scene;
}

void BM_EngineFrame(benchmark::State& state) {
    kite::FontMetrics::getInstance()->useFreeType();
    if (!g_startRssKb) g_startRssKb = maxRssKb();
    long liveBefore = g_liveBytes.load();
    Counts counts;
    buildScene(&counts);
    long sceneBytes = g_liveBytes.load() - liveBefore;
    kite::Director* d = kite::Director::getInstance();
    for (int i = 0; i < 10; ++i) d->mainLoop();  // warm: vectors at their size
    long allocs = 0;
    size_t drawn = 0;
    for (auto _ : state) {
        long before = g_allocs.load(std::memory_order_relaxed);
        d->mainLoop();
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
        drawn = d->getDrawList().size();
    }
    state.counters["nodes"] = counts.nodes;
    state.counters["with_actions"] = counts.actions;
    state.counters["draw_commands"] = static_cast<double>(drawn);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["scene_kb"] = static_cast<double>(sceneBytes) / 1024;
    state.counters["peak_rss_delta_kb"] = static_cast<double>(maxRssKb() - g_startRssKb);
    d->reset();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting allocator: every allocation of the process, and the bytes live.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_liveBytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

BENCHMARK_MAIN();
