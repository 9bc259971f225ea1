// The real filter program started the way CUPS starts it, for the tests that run it whole.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

extern char **environ;

namespace qztest {

// Starts `program` with `args` (args[0] its name), this process's environment less the names
// in `dropped`, with `env` ("NAME=value") added; standard input from /dev/null, output and
// errors onto the given descriptors. With `defaultSignals` SIGPIPE and SIGTERM start at their
// default actions, as under the scheduler. The child's id, or -1 when it could not start.
inline pid_t SpawnFilter(const char *program, const std::vector<std::string> &args,
                         std::initializer_list<std::string_view> dropped,
                         const std::vector<std::string> &env, int outFd, int errFd,
                         bool defaultSignals = false) {
    std::vector<std::string> envText;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        const std::string_view name = entry.substr(0, entry.find('='));
        bool keep = true;
        for (std::string_view d : dropped)
            keep = keep && name != d;
        if (keep)
            envText.emplace_back(entry);
    }
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : envText)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (defaultSignals) {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, program, &actions, &attr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Runs it to its end with output and errors into the named files (made owner-only): its exit
// status, 128 + the signal that ended it, or -1 when it did not start.
inline int RunFilter(const char *program, const std::vector<std::string> &args,
                     std::initializer_list<std::string_view> dropped,
                     const std::vector<std::string> &env, const std::string &outPath,
                     const std::string &errPath) {
    const int out = open(outPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    const pid_t pid =
        out >= 0 && err >= 0 ? SpawnFilter(program, args, dropped, env, out, err) : -1;
    if (out >= 0)
        close(out);
    if (err >= 0)
        close(err);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace qztest
