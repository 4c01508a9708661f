#include "KObject.h"
// Implemented with the foundation work.
