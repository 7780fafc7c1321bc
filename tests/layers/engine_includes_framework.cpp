// Compiled as the platform layer by the layer checks: must not compile.
#include "zephra/base/io/ZPDirectory.h"
