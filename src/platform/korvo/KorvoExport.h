/*
 * Symbols are exported while KORVO_BUILDING is defined, and imported otherwise.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(KORVO_BUILDING)
#define KORVO_EXPORT Q_DECL_EXPORT
#else
#define KORVO_EXPORT Q_DECL_IMPORT
#endif
