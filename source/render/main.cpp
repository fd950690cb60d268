/*
 * Entry point of the renderer tool: forwards the command-line arguments to Renderer::run.
 */
#include "render/Renderer.h"
#include "render/ToolMain.h"

int main (int argc, char* argv[])
{
    return runCommandLineTool (argc, argv, Renderer::run);
}
