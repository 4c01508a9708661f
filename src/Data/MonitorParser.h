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
// The same over an argument array whose element 0 is the program (toolkit
// options already removed).
TRunMode ParseRunMode(const KObj::CArray<KObj::CUnicodeString>& args);

// The arguments without the window toolkit's own options (-style fusion,
// -platform offscreen, --stylesheet=FILE, -reverse, ...), wherever they are:
// the toolkit takes them, so they are no part of the program's command line.
KObj::CArray<KObj::CUnicodeString> WithoutToolkitOptions(const KObj::CArray<KObj::CUnicodeString>& args);

// What a first argument asks for before any run mode: --help, -h, /? and -?
// the syntax; --version the version; anything else is a run.
enum TCommandLineRequest : KObj::int32 {
    CLR_Run = 0,
    CLR_Help = 1,
    CLR_Version = 2,
};
TCommandLineRequest GetCommandLineRequest(const KObj::CArray<KObj::CUnicodeString>& args);

// target 0: a processing server connection (server client, its background
// tasks manager, the connection check); 1: a processing station.
KObj::int32 GetRemotingProtocol(int target);
