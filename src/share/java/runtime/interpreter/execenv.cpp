#include "interpreter.h"
#include "opcodes.h"
#include "options.h"
#include "panic.h"
