// The identity of another build, for a synthesis worker the tests build as
// another build would have made it. Linked before the engine, so that the
// engine's own definition is never linked into that worker.

#include "engine/BuildIdentity.h"

const char* engine::BuildIdentity()
{
    return "0.9.0+0123456789abcdef";
}
