/*
 * Starts a program with its standard output and error redirected into pipes and keeps the read
 * ends. Reads block until the awaited text appears or the stream ends. stop() sends a signal and
 * reaps the child, and marks it as gone so the destructor does not kill it a second time.
 */
#include "support/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

extern char** environ;

namespace sw::testing {

namespace {

std::string readUntil(int fd, const std::string& text) {
    std::string read;
    char buffer[1024];
    // Reads in 1024-byte chunks and may read past the text. Those extra bytes are returned now and
    // are not seen by later reads.
    while (read.find(text) == std::string::npos) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        read.append(buffer, static_cast<size_t>(got));
    }
    return read;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The program is started by its path, without a PATH search, and inherits the test's
    // environment.
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends so that reads reach end of file once the child exits.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (spawned != 0) {
        close(out_);
        close(err_);
        throw std::runtime_error("cannot start " + program);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
}

std::string ChildProcess::outputUntil(const std::string& text) {
    return readUntil(out_, text);
}

std::string ChildProcess::errorOutput() {
    // The text searched for is a byte the output is never expected to hold, so the read goes on
    // until the stream ends.
    return readUntil(err_, std::string(1, '\x01'));
}

int ChildProcess::stop(int signal) {
    if (signal != 0) {
        kill(pid_, signal);
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marking the child as reaped keeps the destructor from killing or waiting on it again.
    pid_ = -1;
    // A child ended by SIGTERM (15) answers 128 + 15 = 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace sw::testing
