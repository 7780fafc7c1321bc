// Compiled as the kit layer by the layer checks: must not compile.
#include "Scene/SceneWebView.h"
