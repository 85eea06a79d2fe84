#pragma once
// What libOrvoPopUp shows to the programs that load it; everything else stays inside.
#include <QtCore/qglobal.h>

#if defined(ORVOPOPUP_BUILDING)
#define ORVOPOPUP_EXPORT Q_DECL_EXPORT
#else
#define ORVOPOPUP_EXPORT Q_DECL_IMPORT
#endif
