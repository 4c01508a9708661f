#include "GadraPrompt.h"
// Implemented with the foundation work.
