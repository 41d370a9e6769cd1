// The test kit's runner: unzipped with the kit anywhere on Windows (7 SP1 to
// 11) or under Wine, it runs every test of the manifest beside it, each in
// a job of its own with a deadline, and prints a line a test and a closing
// line. Each test's output and JUnit XML go into "results" beside it.
//   run-tests.exe [--shard I/N] [--only PATTERN] [--except PATTERN]
// --shard runs every Nth test only (for runs side by side, each in a
// Windows of its own); --only the tests whose names match PATTERN ('*' and
// '?'); --except skips those whose names match, and says so. Exit status: 0 when no test failed, 1
// when one did, 2 when the kit itself is not usable.
#include <windows.h>
// tlhelp32.h needs the types of windows.h.
#include <io.h>
#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/handle.h"
#include "kit/manifest.h"
#include "kit/wine_win.h"

namespace {

constexpr char kManifestName[] = "tests.txt";
constexpr char kResultsFolder[] = "results";
constexpr char kSummaryName[] = "summary.txt";
// The exit code that a test ended at its deadline is given.
constexpr UINT kDeadlineExitCode = 0xDEAD;
// How long a test's processes may take to go once they were told to.
constexpr DWORD kEndWaitMs = 10000;
constexpr DWORD kRestartWaitMs = 1000;
constexpr int kUsageError = 2;

std::string OwnFolder() {
    char path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

bool Elevated() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    const ScopedHandle token(raw);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

std::vector<std::string> OwnEnvironment() {
    std::vector<std::string> entries;
    char* block = GetEnvironmentStringsA();
    if (!block) return entries;
    for (const char* entry = block; *entry; entry += entries.back().size() + 1) {
        entries.emplace_back(entry);
    }
    FreeEnvironmentStringsA(block);
    return entries;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Where the runner itself stands decides how a test gets a job of its own.
// A job ends the test and every process it started, at the deadline and when
// it is done. A process may already be in a job (a service's, a CI agent's).
// Windows 8 and later nest jobs; Windows 7 does not, so there the test must
// break away from that job, which the job may allow.
struct JobPolicy {
    DWORD creationFlags = 0;
};
JobPolicy ChooseJobPolicy() {
    BOOL inJob = FALSE;
    if (!IsProcessInJob(GetCurrentProcess(), nullptr, &inJob) || !inJob) return {};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits,
                                  sizeof limits, nullptr) &&
        (limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_BREAKAWAY_OK)) {
        return {CREATE_BREAKAWAY_FROM_JOB};
    }
    return {};
}

// Ends the process and every process it started, by the system's list of
// parents, where no job of our own could hold them.
void EndProcessTree(DWORD root) {
    std::set<DWORD> tree{root};
    for (bool grown = true; grown;) {
        grown = false;
        const ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) return;
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot.Get(), &entry); more;
             more = Process32Next(snapshot.Get(), &entry)) {
            if (tree.count(entry.th32ParentProcessID) && tree.insert(entry.th32ProcessID).second) {
                grown = true;
            }
        }
    }
    for (const DWORD id : tree) {
        const ScopedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
        if (process) TerminateProcess(process.Get(), kDeadlineExitCode);
    }
}

struct Run {
    kit::Ending ending;
    std::string error;  // why it could not be started, or empty
    std::string note;   // anything else the line should say
};

Run RunTest(const kit::KitTest& test, const std::string& kitFolder, const std::string& logPath,
            const std::string& xmlPath, const JobPolicy& policy, bool& warnedAboutJobs) {
    Run run;
    const std::string program = kitFolder + test.program;
    std::string commandLine = "\"" + program + "\"";
    if (!test.arguments.empty()) commandLine += " " + test.arguments;
    commandLine += " \"--gtest_output=xml:" + xmlPath + "\"";
    std::string environment = kit::EnvironmentBlock(OwnEnvironment(), test.environment);
    const std::string folder = program.substr(0, program.find_last_of('\\') + 1);

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const ScopedHandle output(CreateFileA(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                          &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
    const ScopedHandle input(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherited, OPEN_EXISTING, 0, nullptr));
    if (!output || !input) {
        run.error = "cannot write " + logPath + " (error " + std::to_string(GetLastError()) + ")";
        return run;
    }

    ScopedHandle job(CreateJobObjectA(nullptr, nullptr));
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // A crash ends the test at once instead of showing the error report.
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                sizeof limits);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = output.Get();
    startup.hStdError = output.Get();
    PROCESS_INFORMATION info{};
    const auto start = [&](DWORD flags) {
        return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | flags, environment.data(), folder.c_str(),
                              &startup, &info) != FALSE;
    };
    DWORD flags = policy.creationFlags;
    bool started = start(flags);
    if (!started && flags && GetLastError() == ERROR_ACCESS_DENIED) {
        flags = 0;
        started = start(flags);
    }
    // Wine under load has refused a start now and then with an internal
    // error (1359) that the next start did not meet.
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
        Sleep(kRestartWaitMs);
        started = start(flags);
        run.note = "started at the second try";
    }
    if (!started) {
        run.error = "cannot start " + program + " (error " + std::to_string(GetLastError()) + ")";
        return run;
    }
    const ScopedHandle process(info.hProcess);
    const ScopedHandle thread(info.hThread);
    const bool inJob = job && AssignProcessToJobObject(job.Get(), process.Get());
    if (!inJob && !warnedAboutJobs) {
        std::printf(
            "note: the tests cannot have jobs of their own here (error %lu): a test at "
            "its deadline is ended with the processes it started, as the system lists "
            "them\n",
            GetLastError());
        warnedAboutJobs = true;
    }
    ResumeThread(thread.Get());

    const DWORD deadlineMs = test.deadlineSeconds * 1000;
    if (WaitForSingleObject(process.Get(), deadlineMs) == WAIT_TIMEOUT) {
        run.ending.deadlinePassed = true;
        if (inJob) {
            TerminateJobObject(job.Get(), kDeadlineExitCode);
        } else {
            EndProcessTree(info.dwProcessId);
        }
        WaitForSingleObject(process.Get(), kEndWaitMs);
    }
    DWORD exitCode = 0;
    // An exit code that cannot be read is no pass.
    if (!GetExitCodeProcess(process.Get(), &exitCode)) {
        run.error = "its exit code cannot be read (error " + std::to_string(GetLastError()) + ")";
        return run;
    }
    run.ending.exitCode = exitCode;
    // Closing the job ends whatever the test left running.
    job.Reset();
    if (!test.skipOutput.empty()) {
        run.ending.outputSaysSkipped = FileText(logPath).find(test.skipOutput) != std::string::npos;
    }
    return run;
}

std::string Seconds(ULONGLONG milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", milliseconds / 1000.0);
    return text;
}

void Say(FILE* summary, const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (summary) std::fprintf(summary, "%s\r\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // No box for a missing DLL or a crash may wait for a click: the tests
    // inherit this.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    kit::Shard shard;
    std::string only = "*";
    std::string except;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--shard" && i + 1 < argc) {
            const auto parsed = kit::ParseShard(argv[++i]);
            if (!parsed) {
                std::fprintf(stderr, "run-tests: --shard takes I/N, 1 <= I <= N: %s\n", argv[i]);
                return kUsageError;
            }
            shard = *parsed;
        } else if (option == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (option == "--except" && i + 1 < argc) {
            except = argv[++i];
        } else {
            std::fprintf(
                stderr, "usage: run-tests.exe [--shard I/N] [--only PATTERN] [--except PATTERN]\n");
            return kUsageError;
        }
    }

    const std::string kitFolder = OwnFolder();
    std::ifstream file(kitFolder + kManifestName, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "run-tests: no %s beside the runner in %s\n", kManifestName,
                     kitFolder.c_str());
        return kUsageError;
    }
    std::ostringstream text;
    text << file.rdbuf();
    file.close();
    const kit::ParsedManifest parsed = kit::ParseManifest(text.str());
    if (!parsed.manifest) {
        std::fprintf(stderr, "run-tests: %s%s: %s\n", kitFolder.c_str(), kManifestName,
                     parsed.error.c_str());
        return kUsageError;
    }

    const std::string results = kitFolder + kResultsFolder + "\\";
    CreateDirectoryA(results.c_str(), nullptr);
    FILE* summary = std::fopen((results + kSummaryName).c_str(), "wb");
    // The C library opens files for the children to inherit: a test's
    // helper left running would hold the summary open.
    if (summary) {
        SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(summary))),
                             HANDLE_FLAG_INHERIT, 0);
    }

    const char* wine = WineVersion();
    const kit::Place place{wine != nullptr, Elevated()};
    std::vector<const kit::KitTest*> chosen;
    const auto& tests = parsed.manifest->tests;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (kit::InShard(i, shard) && kit::MatchesPattern(only, tests[i].name)) {
            chosen.push_back(&tests[i]);
        }
    }
    Say(summary, "Quorvial test kit: " + std::to_string(chosen.size()) + " of " +
                     std::to_string(tests.size()) + " tests, " +
                     (wine ? std::string("under Wine ") + wine : std::string("on Windows")) +
                     (place.elevated ? ", elevated" : ", a plain account") + "; results in " +
                     results);

    const JobPolicy policy = ChooseJobPolicy();
    bool warnedAboutJobs = false;
    kit::Tally tally;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const kit::KitTest& test = *chosen[i];
        kit::Outcome outcome = kit::Outcome::Skipped;
        std::string note;
        if (const auto why = kit::WhySkipped(test, place)) {
            note = *why;
        } else if (!except.empty() && kit::MatchesPattern(except, test.name)) {
            note = "left out of this run: --except " + except;
        } else {
            const std::string stem = results + kit::ResultFileStem(test.name);
            const ULONGLONG started = GetTickCount64();
            const Run run =
                RunTest(test, kitFolder, stem + ".log", stem + ".xml", policy, warnedAboutJobs);
            note = Seconds(GetTickCount64() - started);
            if (!run.note.empty()) note += ", " + run.note;
            if (!run.error.empty()) {
                outcome = kit::Outcome::Failed;
                note += ", " + run.error;
            } else {
                outcome = kit::Judge(test, run.ending);
                if (run.ending.deadlinePassed) {
                    note += ", its deadline of " + std::to_string(test.deadlineSeconds) +
                            " s passed: ended with every process it started";
                } else if (outcome == kit::Outcome::Failed) {
                    note += ", exit code " + std::to_string(run.ending.exitCode);
                } else if (outcome == kit::Outcome::Skipped) {
                    // A test that skipped itself says why in its output.
                    const std::string why = kit::SkipReason(FileText(stem + ".log"));
                    if (!why.empty()) note += ", " + why;
                }
                if (outcome == kit::Outcome::Failed) {
                    note += "; output in " + std::string(kResultsFolder) + "\\" +
                            kit::ResultFileStem(test.name) + ".log";
                }
            }
        }
        tally.Add(outcome);
        Say(summary, kit::TestLine(i + 1, chosen.size(), outcome, test.name, note));
    }
    Say(summary, kit::SummaryLine(tally));
    if (summary) std::fclose(summary);
    return tally.failed == 0 ? 0 : 1;
}
