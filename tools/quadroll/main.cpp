// quadroll - a host program for the four-piece roll plug-in module.
//
// The command line: four subcommands (info, render, join, demo), each
// registered by its own file (commands.h). This file only dispatches and
// maps what ends a run to its exit code: 0 done (and --help), 2 a usage
// error, 1 a failure; every error is one line on stderr.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>

#include "quadroll_version.h"
#include "tools/quadroll/commands/commands.h"
#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/plumbing/interrupt_cleanup.h"

using namespace quadroll_cli;

int main(int argc, char** argv) {
    InstallInterruptHandlers();
    CLI::App app{"quadroll: render the four-piece roll transition with the plug-in module, as a video editor does.",
                 "quadroll"};
    app.set_version_flag("--version", "quadroll " QUADROLL_VERSION_STRING);
    app.require_subcommand(1);
    app.footer("Run 'quadroll COMMAND --help' for a command's options and examples.");

    CommandRun run;
    AddInfoCommand(app, &run);
    AddRenderCommand(app, &run);
    AddJoinCommand(app, &run);
    AddDemoCommand(app, &run);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::fprintf(stderr, "%s\n", ParseErrorMessage(app, e, argc, argv).c_str());
        return kExitUsage;
    }
    std::string command = "quadroll";
    for (CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    try {
        return run();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: error: %s\n", command.c_str(), e.what());
        return kExitUsage;
    } catch (const Failure& e) {
        std::fprintf(stderr, "%s: error: %s\n", command.c_str(), e.what());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: error: out of memory\n", command.c_str());
        return kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", command.c_str(), e.what());
        return kExitFailure;
    }
}
