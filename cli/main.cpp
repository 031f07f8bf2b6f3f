// quadroll - a host program for the four-piece roll plug-in module.
//
// The command line: four subcommands (info, render, join, demo), each
// registered by its own file (commands.h). This file only dispatches and
// maps what ends a run to its exit code (cli_error.h): 0 done (also --help,
// and -n finding the output there), 1 the input or request cannot work,
// 2 a usage error, 3 the environment failed (disk full, out of memory, a
// program missing or killed): the same command may succeed elsewhere.
// Every error is one line on stderr; with --json the end is also one JSON
// line on stdout (run_report.h).
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "quadroll_version.h"
#include "cli/commands/commands.h"
#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/interrupt_cleanup.h"
#include "cli/plumbing/run_report.h"

using namespace quadroll_cli;

namespace {

// --json anywhere before "--": known before the line is parsed, so that a
// usage error is reported as JSON too.
bool AsksForJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--json") == 0) return true;
    }
    return false;
}

const char* Status(int code) {
    switch (code) {
        case kExitOk: return "done";
        case kExitUsage: return "usage";
        case kExitEnvironment: return "environment";
        default: return "failed";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    InstallInterruptHandlers();
    RunReport& report = Report();
    report.json = AsksForJson(argc, argv);
    CLI::App app{"quadroll: render the four-piece roll transition with the plug-in module, as a video editor does.",
                 "quadroll"};
    app.set_version_flag("--version", "quadroll " QUADROLL_VERSION_STRING);
    app.require_subcommand(1);
    app.footer(
        "Run 'quadroll COMMAND --help' for a command's options and examples.\n"
        "Exit codes: 0 done (also when -n finds the output there); 1 the input or request cannot work;\n"
        "2 usage error; 3 the environment failed (disk full, out of memory, a program missing or\n"
        "killed): the same command may succeed elsewhere. 128 + N: ended by signal N.");

    CommandRun run;
    AddInfoCommand(app, &run);
    AddRenderCommand(app, &run);
    AddJoinCommand(app, &run);
    AddDemoCommand(app, &run);

    // The one way a run ends: the error line, then the JSON line if asked.
    std::string command = "quadroll";
    auto json = [&](const char* status, int code, const std::string& reason) {
        if (!report.json) return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s\n", ReportJson(report, status, code, seconds, reason).c_str());
        std::fflush(stdout);
    };
    auto finish = [&](int code, const std::string& error) {
        if (!error.empty()) std::fprintf(stderr, "%s: error: %s\n", command.c_str(), error.c_str());
        json(Status(code), code, error);
        return code;
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        const std::string message = ParseErrorMessage(app, e, argc, argv);
        std::fprintf(stderr, "%s\n", message.c_str());
        if (!app.get_subcommands().empty()) report.command = app.get_subcommands().front()->get_name();
        // The line already names the command: "quadroll render: error: ...".
        const std::string::size_type at = message.find(": error: ");
        const std::string reason = at == std::string::npos ? message : message.substr(at + 9);
        json("usage", kExitUsage, reason);
        return kExitUsage;
    }
    for (CLI::App* sub : app.get_subcommands()) {
        command += " " + sub->get_name();
        report.command = sub->get_name();
    }
    ArmSignalReport();
    try {
        return finish(run(), "");
    } catch (const OutputExists& e) {
        // -n: what this run would make is there already.
        if (report.json) json("skipped", kExitOk, std::string(e.what()) + " exists; left as it is (--no-overwrite)");
        else std::printf("%s\n", report.output.empty() ? e.what() : report.output.c_str());
        return kExitOk;
    } catch (const UsageError& e) {
        return finish(kExitUsage, e.what());
    } catch (const EnvironmentFailure& e) {
        return finish(kExitEnvironment, e.what());
    } catch (const Failure& e) {
        return finish(kExitFailure, e.what());
    } catch (const std::bad_alloc&) {
        return finish(kExitEnvironment, "out of memory");
    } catch (const std::exception& e) {
        return finish(kExitFailure, e.what());
    }
}
