// The stubs through which the virtual machine calls Particle's natives.
#include "native.h"

BEGIN_STUBS
#include "Particle.stubs"
END_STUBS
