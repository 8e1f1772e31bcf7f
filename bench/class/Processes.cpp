/*
 * Runs participants as child processes of the same executable and reads processes' CPU time and
 * memory from Linux's /proc. A child gets its commands through one pipe and answers through
 * another, while its error output goes to a log file. Closing the command pipe tells it to leave,
 * so finish() does that first and then waits. The tree functions add the single-process figures
 * over a process and its descendants.
 */
#include "Processes.h"

#include <algorithm>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zuv::bench {

// If a pipe can't be made, the pid and both descriptors stay -1, and send(), readLine() and
// finish() then do nothing. args becomes the whole argv, so its first entry stands as the program
// name.
Child::Child(const std::vector<std::string>& args, const std::string& logFile)
{
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) ::dup2(log, 2);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        // argv points into the strings of args, which live until execv replaces the process image,
        // and it must end in a null pointer.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The parent has closed its copies of the child's ends; with its own copy of the write end
    // still open, reading m_out would not see the end when the child exits.
    m_in = toChild[1];
    m_out = fromChild[0];
}

Child::~Child()
{
    finish();
}

void Child::send(const std::string& line)
{
    if (m_in < 0) return;
    const std::string text = line + "\n";
    if (::write(m_in, text.data(), text.size()) < 0) return;
}

std::string Child::readLine(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // One read may bring several lines: after "a\nb\n" the first call returns "a" and the next
        // returns "b" from the buffer without polling, even past its deadline.
        if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (m_out < 0 || left.count() <= 0) return {};
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(m_out, chunk, sizeof chunk);
        if (n <= 0) {
            ::close(m_out);
            m_out = -1;
            return {};
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void Child::finish()
{
    if (m_in >= 0) {
        ::close(m_in);  // end of its commands: it leaves and ends
        m_in = -1;
    }
    if (m_pid > 0) {
        // Up to 100 tries 50 ms apart give the child about five seconds before SIGKILL; waitpid
        // also reaps it, so no zombie stays.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
    }
}

double processCpuMs(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name may itself hold spaces or brackets, so fields are counted from the last
    // ')'. What follows starts at field 3; 14 and 15 are user and system ticks, and 250 ticks at
    // 100 a second give 2500 ms.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double residentMb(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

std::vector<int> processTree(int pid)
{
    std::vector<int> out{pid};
    // Breadth first over a list that grows as it is read, hence the index; no further process is
    // expanded once 64 are listed.
    for (std::size_t i = 0; i < out.size() && out.size() < 64; ++i) {
        std::ifstream in("/proc/" + std::to_string(out[i]) + "/task/" + std::to_string(out[i]) + "/children");
        for (int child; in >> child;) out.push_back(child);
    }
    return out;
}

double treeCpuMs(int pid)
{
    double total = 0;
    // A process that ended since the listing yields -1, which counts as 0 here.
    for (int p : processTree(pid)) total += std::max(0.0, processCpuMs(p));
    return total;
}

double treeResidentMb(int pid)
{
    double total = 0;
    for (int p : processTree(pid)) total += residentMb(p);
    return total;
}

}  // namespace zuv::bench
