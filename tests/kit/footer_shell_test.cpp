// The footer's popups and the native web view: on the web page scene a
// popup takes the touches from view 1 and gives them back when it closes
// (the shell hears both); on any other scene the shell hears nothing of
// view 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Graphic/GlobalFotter.h"
#include "KitTestBase.h"
#include "Scene/SceneWebView.h"
#include "engine/kite.h"
#include "support/Jvm.h"

using namespace kite;
using testing_support::Jvm;

namespace {

class FooterShellTest : public kit_test::KitTest {
protected:
    GlobalFotter* footerOn(kite::Layer* layer) {
        GlobalFotter* f = GlobalFotter::create(layer);
        layer->addChild(f, 300, -9996);
        f->Create_UI();
        testing_support::frames(40);
        return f;
    }
    static std::vector<std::string> viewOneCalls() {
        std::vector<std::string> out;
        for (const std::string& c : Jvm::calls())
            if (c.find("setUserInteractionEnabled") != std::string::npos && c.find(", 1)") != std::string::npos)
                out.push_back(c);
        return out;
    }
    // Opens and closes the window of a footer button.
    void openAndClose(GlobalFotter* f, int button) {
        f->_CallBack(f->getButtonMenu()->getChildByTag(button));
        testing_support::frames(10);
        if (button == 5) f->_On_CloseWin(nullptr);
        else f->onCloseMivetWin(nullptr);
        testing_support::frames(20);
    }
};

}  // namespace

TEST_F(FooterShellTest, OnTheWebPageScenePopupsSwitchViewOnesTouches) {
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneWebView>::scene();
    Director::getInstance()->runWithScene(holder);
    testing_support::frames(1);
    GlobalFotter* f = footerOn(holder->getLayer());
    for (int button : {5, 2}) {
        SCOPED_TRACE(button);
        Jvm::clearCalls();
        openAndClose(f, button);
        EXPECT_EQ(viewOneCalls(), (std::vector<std::string>{"ZPTouchDispatcherNotify.setUserInteractionEnabled(false, 1)",
                                                            "ZPTouchDispatcherNotify.setUserInteractionEnabled(true, 1)"}));
    }
}

TEST_F(FooterShellTest, ElsewhereTheShellHearsNothingOfViewOne) {
    kit_test::KitScene* scene = runScene();
    GlobalFotter* f = footerOn(scene);
    Jvm::clearCalls();
    openAndClose(f, 5);
    openAndClose(f, 2);
    f->setWebViewTouch(false);
    EXPECT_TRUE(viewOneCalls().empty());
}
