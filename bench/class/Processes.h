#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zuv::bench {

// A participant process of this same binary, spoken to over its standard input and output:
// one command or one report a line.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& logFile);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int pid() const { return m_pid; }
    void send(const std::string& line);
    // The next line it wrote, or "" when none came before the deadline or it ended.
    std::string readLine(std::chrono::steady_clock::time_point deadline);
    // Waits a while for it to end, then ends it.
    void finish();

private:
    int m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

// CPU time (user + system) of a process so far, milliseconds; -1 when it is gone.
double processCpuMs(int pid);
// Resident memory of a process, MB; 0 when it is gone.
double residentMb(int pid);
// A process and the processes it started, theirs too (the service's media forwarder).
std::vector<int> processTree(int pid);
double treeCpuMs(int pid);
double treeResidentMb(int pid);

}  // namespace zuv::bench
