#pragma once
// The kinds of node in the monitor tree, which also select the list view the
// frame shows for a node, and the images of the tree's image strip.

#include "KTypes.h"

enum TMonitorObjectKind : KObj::int32 {
    MOK_Server = 1,
    MOK_Servers = 2, // the root: all servers
    MOK_Stations = 3,
    MOK_Tasks = 4,
    MOK_HotFolders = 5,
};

// Images of "IDB_ZOL_TREE_OBJECTS"; the application icon follows them.
enum : int {
    TREE_IMAGE_SERVER_RUNNING = 0,
    TREE_IMAGE_SERVER_STOPPED = 1,
    TREE_IMAGE_HOT_FOLDERS = 2,
    TREE_IMAGE_STATIONS = 3,
    TREE_IMAGE_TASKS = 6,
    TREE_IMAGE_ROOT = 7,
};

// The image of a server state (0 started, 1 stopped, 2 stopping): a stopping
// server still runs tasks.
inline int ServerStateImage(KObj::int32 serverState)
{
    return serverState == 0 || serverState == 2 ? TREE_IMAGE_SERVER_RUNNING : TREE_IMAGE_SERVER_STOPPED;
}
