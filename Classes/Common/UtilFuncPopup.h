// The engine and widget types named by UtilFunc's popup functions, so that
// UtilFunc.h needs no engine headers beyond these declarations.
//
//   #include "Common/UtilFuncPopup.h"   // from UtilFunc.h only
//   kite::Layer* frame = UtilFunc::makeBundleCommonWindow(desc);
//
// The popup functions themselves are declared in UtilFunc.h and defined in
// UtilFuncPopup.cpp. Game thread only.
#pragma once
#include "engine/Ref.h"
#include "engine/Types.h"

namespace kite {
class FiniteTimeAction;
class Layer;
class MenuItemSprite;
class Node;
class Scale9Sprite;
class ScrollView;
class Spawn;
}  // namespace kite
class MenuItemSpriteEx;
