#pragma once
// GadraCore is a static library; the macro keeps the door open for a shared one.
#define GADRA_CORE_EXPORT
