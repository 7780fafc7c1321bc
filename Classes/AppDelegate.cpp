/*
 * Brings the game up at launch and passes background and foreground changes on. Launch prepares
 * the sound device, the GL view and the shared services before it runs the first scene, so that
 * scene finds them ready. Later events look up the running scene's layer afresh and pair it with
 * suspending or resuming sound.
 */
#include "AppDelegate.h"

#include <cstdlib>
#include <ctime>

#include "Animation/BusyIndicator.h"
#include "Common/AppDatabase.h"
#include "Common/StartScene.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "zephra/base/scene/ZPScene.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace {

// The scene layer that background and foreground reach: only an active one.
zephraBase::ZPSceneBaseLayer* activeLayer() {
    // The cast yields null both without a running scene and for a scene of another type, so one
    // test covers both.
    kite::Scene* running = kite::Director::getInstance()->getRunningScene();
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(running);
    if (!holder) return nullptr;
    zephraBase::ZPSceneBaseLayer* layer = holder->getLayer();
    return layer && layer->isActive() ? layer : nullptr;
}

}  // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    zephraBase::Sound::Device::getDevice()->restoreDeviceParams();

    kite::Director* director = kite::Director::getInstance();
    kite::GLView* view = kite::GLView::sharedOpenGLView();
    director->setOpenGLView(view);

    kite::Size frame = view->getFrameSize();
    float designHeight = 480;
    // Either side may be the long one. 1136 / 2 = 568, which matches the content scale factor of 2
    // set below.
    if (getTargetPlatform() == kite::kTargetIphone && (frame.width == 1136 || frame.height == 1136))
        designHeight = 568;
    view->setDesignResolutionSize(320, designHeight, kite::kResolutionShowAll);
    director->setContentScaleFactor(2.0f);
    director->setClearColor(kite::Color4F{0, 0, 0, 0});
    director->setAnimationInterval(static_cast<double>(1.0f / 60));

    // Level 1 and 2 diagnostics are posted to the game server from here on.
    HttpConnection::registerLogSender();
    BusyIndicator::install();
    AppDatabase::DB_SaveData();
    ResourceManager::registerSoundFetch();
    AppSoundPlayer::init();
    // Without a seed the drand48 family repeats the same sequence at every launch.
    srand48(time(nullptr));

    zephraBase::runFirstScene(zephraBase::ZPScene<mivet::StartScene>::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    if (auto* layer = activeLayer()) layer->callBackForApplicationDidEnterBackground();
    zephraBase::Sound::Device::getDevice()->suspend(888);
}

void AppDelegate::applicationWillEnterForeground() {
    // The reverse of the background order: sound resumes under the same number, 888, before the
    // layer is told.
    zephraBase::Sound::Device::getDevice()->resume(888);
    if (auto* layer = activeLayer()) layer->callBackForApplicationWillEnterForeground();
}
