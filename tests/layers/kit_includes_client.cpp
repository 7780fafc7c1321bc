// Compiled as the kit layer by the layer checks: compiles (the kit stands on
// the client), so the two refusals above fail for the layer rule alone.
#include "Http/HttpConnection.h"
