#pragma once
// The command line of the console: the run mode, and the protocol value every
// remote client connects with.

#include "KTypes.h"

enum TRunMode : KObj::int32 {
    RM_Server = 0, // the monitor console
    RM_Proc = 1,   // background task manager of a processing station
    RM_User = 2,   // background task manager of this computer
};

// The accepted syntax: no argument, or /stationType:server|proc|user as the
// first argument (also -stationType:..., -stationType=..., --stationType=...).
// Anything else raises ERR_ZOL_INVALID_COMMAND_LINE.
TRunMode ParseRunMode();
// The same over an argument array whose element 0 is the program.
TRunMode ParseRunMode(const KObj::CArray<KObj::CUnicodeString>& args);

// target 0: a processing server connection (server client, its background
// tasks manager, the connection check); 1: a processing station.
KObj::int32 GetRemotingProtocol(int target);
