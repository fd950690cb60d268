/*
 * Entry point of the snapshot tool: forwards the command-line arguments to Snapshot::run.
 */
#include "render/Snapshot.h"
#include "render/ToolMain.h"

int main (int argc, char* argv[])
{
    return runCommandLineTool (argc, argv, Snapshot::run);
}
